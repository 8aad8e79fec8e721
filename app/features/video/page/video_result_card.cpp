#include "features/video/page/video_result_card.h"

#include "features/reporting/content_report_button.h"
#include "features/video/page/video_creation_page_state.h"
#include "features/video/page/video_production_details.h"
#include "features/video/playback/desktop_video_player.h"
#include "features/video/playback/video_card_glyphs.h"
#include "features/video/playback/video_preview_page.h"
#include "features/video/playback/video_report_targets.h"

#include "core/detached_task.h"
#include "core/reporting/content_report_scope.h"
#include "core/reporting/reported_content_controller.h"
#include "core/theme/theme_scope.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace VideoStudio;
using Glyph = VideoCardGlyphs::Glyph;

namespace {

constexpr int kIconSize = 20;
constexpr int kButtonIconSize = 18;
constexpr int kSpacing = 12;

} // namespace

VideoResultCard::VideoResultCard(VideoCreationPageState &state,
                                 VideoGenerationResult result,
                                 int index,
                                 Options options,
                                 QWidget *parent)
    : QWidget(parent), m_state(state), m_result(std::move(result)), m_options(std::move(options))
{
    setObjectName(keyFor(index));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_content = new QWidget(this);
    outer->addWidget(m_content);
    m_column = new QVBoxLayout(m_content);
    m_column->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    m_column->setSpacing(kSpacing);

    auto *header = new QHBoxLayout;
    header->setSpacing(8);
    m_icon = new QLabel(m_content);
    m_title = new QLabel(m_content);
    QFont titleFont = m_title->font();
    titleFont.setWeight(QFont::DemiBold);
    m_title->setFont(titleFont);
    header->addWidget(m_icon);
    header->addWidget(m_title, 1);
    m_column->addLayout(header);

    makePlayer();

    m_details = new VideoProductionDetails(m_state, m_content);
    m_column->addWidget(m_details);

    auto *actions = new QHBoxLayout;
    actions->setSpacing(8);
    m_report =
        new ContentReportButton([this] { return videoReportTarget(m_result); }, {}, m_content);
    m_report->setObjectName(u"video-creation-result-report"_s);
    m_preview = new QPushButton(m_content);
    m_preview->setObjectName(u"video-creation-result-preview"_s);
    m_showSettings = new QPushButton(m_content);
    m_showSettings->setObjectName(u"video-creation-result-show-settings"_s);
    m_showSettings->setProperty("variant", u"outlined"_s);
    m_regenerate = new QPushButton(m_content);
    m_regenerate->setObjectName(u"video-creation-result-regenerate"_s);
    m_regenerate->setProperty("variant", u"outlined"_s);
    m_download = new QPushButton(m_content);
    m_download->setObjectName(u"video-creation-result-download"_s);
    m_download->setProperty("variant", u"outlined"_s);
    actions->addWidget(m_report);
    for (QPushButton *button : {m_preview, m_showSettings, m_regenerate, m_download})
        actions->addWidget(button);
    actions->addStretch(1);
    m_column->addLayout(actions);

    connect(m_preview, &QPushButton::clicked, this, [this] { openPreview(); });
    connect(m_showSettings, &QPushButton::clicked, this, [this] {
        if (m_options.showSettings && m_state.settingsCollapsed())
            m_options.showSettings();
    });
    connect(m_regenerate, &QPushButton::clicked, this, [this] {
        if (m_state.canGenerate() && !m_state.activeGeneration())
            runDetached(m_state.generate(), u"video regenerate"_s);
    });
    connect(m_download, &QPushButton::clicked, this, [this] {
        if (m_result.downloadUrl)
            openExternalUrl(*m_result.downloadUrl);
    });
    connect(&m_state, &VideoCreationPageState::changed, this, [this] { refresh(); });
    refresh();
}

QString VideoResultCard::keyFor(int index)
{
    return index == 0 ? u"video-creation-result"_s
                      : u"video-creation-result-"_s + QString::number(index);
}

void VideoResultCard::setResult(const VideoGenerationResult &result)
{
    const bool newUrl = result.url != m_result.url;
    m_result = result;
    if (newUrl)
        makePlayer();
    refresh();
}

void VideoResultCard::makePlayer()
{
    delete m_player;
    if (!m_options.desktop)
        return;
    m_player = m_options.makePlayer
                   ? m_options.makePlayer(m_result, m_content)
                   : new DesktopVideoPlayer(m_result, m_options.playback, m_content);
    if (m_player)
        m_column->insertWidget(1, m_player);
}

void VideoResultCard::openPreview()
{
    if (m_options.openPreview)
        m_options.openPreview(m_result);
    else
        openVideoPreview(this, m_result, m_options.playback);
}

void VideoResultCard::followReports()
{
    disconnect(m_reportsConnection);
    m_reportsConnection = ContentReportScope::onChanged(this, [this] { refresh(); });
}

void VideoResultCard::refresh()
{
    const bool hidden = isContentReported(this, videoReportTarget(m_result));
    if (hidden != m_hidden) {
        m_hidden = hidden;
        m_content->setVisible(!hidden);
        updateGeometry();
        update();
    }
    if (hidden)
        return;

    const VideoTexts texts = VideoTexts::of(this);
    const VantleAppTheme &theme = ThemeScope::of(this);
    const QColor iconColor =
        m_options.desktop ? theme.scheme.primary : theme.scheme.onPrimaryContainer;
    m_icon->setPixmap(VideoCardGlyphs::icon(Glyph::done, kIconSize, iconColor, iconColor, this)
                          .pixmap(QSize(kIconSize, kIconSize), devicePixelRatioF()));
    m_title->setText(texts.videoReadyTitle());
    m_details->setVisible(VideoProductionDetails::hasContent(m_state));

    const auto withIcon = [this, &theme](QPushButton *button, Glyph glyph, const QString &text) {
        button->setText(text);
        button->setIconSize(QSize(kButtonIconSize, kButtonIconSize));
        const QColor color = button->property("variant").isValid()
                                 ? theme.components.outlinedButton.foreground
                                 : theme.components.filledButton.foreground;
        button->setIcon(
            VideoCardGlyphs::icon(glyph, kButtonIconSize, color, theme.colors.textDisabled, this));
    };
    withIcon(m_preview, Glyph::preview, texts.previewLabel());
    withIcon(m_showSettings, Glyph::settings, texts.showVideoSettingsLabel());
    withIcon(m_regenerate, Glyph::regenerate, texts.regenerateLabel());
    withIcon(m_download, Glyph::download, texts.downloadLabel());
    m_showSettings->setVisible(m_options.desktop && m_state.settingsCollapsed());
    m_regenerate->setVisible(m_options.desktop);
    m_regenerate->setEnabled(m_state.canGenerate() && !m_state.activeGeneration());
    m_download->setVisible(m_result.downloadUrl.has_value());
}

QSize VideoResultCard::sizeHint() const
{
    return m_hidden ? QSize(0, 0) : QWidget::sizeHint();
}

QSize VideoResultCard::minimumSizeHint() const
{
    return m_hidden ? QSize(0, 0) : QWidget::minimumSizeHint();
}

void VideoResultCard::paintEvent(QPaintEvent *)
{
    if (m_hidden)
        return;
    const VantleAppTheme &theme = ThemeScope::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal radius = theme.components.card.radius;
    // The compact layout highlights its result; the desktop column shows an ordinary card.
    if (m_options.desktop) {
        painter.setPen(QPen(theme.scheme.outlineVariant, 1));
        painter.setBrush(theme.components.card.background);
    } else {
        painter.setPen(Qt::NoPen);
        painter.setBrush(theme.scheme.primaryContainer);
    }
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
}
