/*
 * Shows one finished video as a card that follows the page state. The constructor builds the rows
 * once; state changes, another result, scope changes and changes to the reported list then lead to
 * refresh(), which settles whether the card is hidden before it touches texts, icons and buttons.
 * The card keeps its own copy of the result but holds the page state by reference, so the state
 * has to outlive it. The player is built separately and replaced when the result's URL changes.
 */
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
#include "platform/controls/wrap_layout.h"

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
    : VideoReportableCard(parent)
    , m_state(state)
    , m_result(std::move(result))
    , m_options(std::move(options))
{
    setObjectName(keyFor(index));
    m_column = contentColumn();
    m_column->setSpacing(kSpacing);

    addHeader(m_icon, m_title);

    // The header must already be in the column, because the player is inserted at position 1,
    // right below it.
    makePlayer();

    m_details = new VideoProductionDetails(m_state, content());
    m_column->addWidget(m_details);

    // The actions wrap onto further rows in a narrow column.
    auto *actionRow = new QWidget(content());
    auto *actions = new WrapLayout(8, actionRow);
    actions->setContentsMargins(0, 0, 0, 0);
    // The target is built from m_result at the time of the call, so it follows setResult() without
    // the button being replaced.
    m_report =
        new ContentReportButton([this] { return videoReportTarget(m_result); }, {}, content());
    m_report->setObjectName(u"video-creation-result-report"_s);
    m_preview = new QPushButton(content());
    m_preview->setObjectName(u"video-creation-result-preview"_s);
    m_showSettings = new QPushButton(content());
    m_showSettings->setObjectName(u"video-creation-result-show-settings"_s);
    // The property does more than style the button: refresh() reads it to pick the icon colour.
    // The preview button has none and so gets the filled button's foreground.
    m_showSettings->setProperty("variant", u"outlined"_s);
    m_regenerate = new QPushButton(content());
    m_regenerate->setObjectName(u"video-creation-result-regenerate"_s);
    m_regenerate->setProperty("variant", u"outlined"_s);
    m_download = new QPushButton(content());
    m_download->setObjectName(u"video-creation-result-download"_s);
    m_download->setProperty("variant", u"outlined"_s);
    actions->addWidget(m_report);
    for (QPushButton *button : {m_preview, m_showSettings, m_regenerate, m_download})
        actions->addWidget(button);
    m_column->addWidget(actionRow);

    connect(m_preview, &QPushButton::clicked, this, [this] { openPreview(); });
    connect(m_showSettings, &QPushButton::clicked, this, [this] {
        if (m_options.showSettings && m_state.settingsCollapsed())
            m_options.showSettings();
    });
    // The click tests the same conditions that enable the button in refresh(); keep the two in
    // step.
    connect(m_regenerate, &QPushButton::clicked, this, [this] {
        if (m_state.canGenerate() && !m_state.activeGeneration())
            runDetached(m_state.generate(), u"video regenerate"_s);
    });
    connect(m_download, &QPushButton::clicked, this, [this] {
        if (m_result.downloadUrl)
            openExternalUrl(*m_result.downloadUrl);
    });
    connect(&m_state, &VideoCreationPageState::changed, this, [this] { refresh(); });
    // This has to come last, since refresh() uses the labels, details and buttons made above.
    refresh();
}

QString VideoResultCard::keyFor(int index)
{
    return index == 0 ? u"video-creation-result"_s
                      : u"video-creation-result-"_s + QString::number(index);
}

void VideoResultCard::setResult(const VideoGenerationResult &result)
{
    // Compare before the copy below overwrites the old URL. A result that differs only in its
    // download URL keeps the running player and just updates the buttons.
    const bool newUrl = result.url != m_result.url;
    m_result = result;
    if (newUrl)
        makePlayer();
    refresh();
}

void VideoResultCard::makePlayer()
{
    // Deleting the widget also takes it out of the column and clears the QPointer. If the layout
    // is not desktop or the factory returns null, player() therefore gives null instead of a
    // dangling pointer.
    delete m_player;
    if (!m_options.desktop)
        return;
    m_player = m_options.makePlayer
                   ? m_options.makePlayer(m_result, content())
                   : new DesktopVideoPlayer(m_result, m_options.playback, content());
    // Position 0 is the header. On the first call this appends the player; later the details and
    // actions exist, and position 1 puts the new player back above them.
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

void VideoResultCard::refresh()
{
    const bool hidden = isContentReported(this, videoReportTarget(m_result));
    // The flag is set before the early return, so a reported card collapses at once. Its texts and
    // icons may go stale meanwhile; the refresh that shows the card again runs on and renews them.
    setHiddenAsReported(hidden);
    if (hidden)
        return;

    const VideoTexts texts = VideoTexts::of(this);
    const VantleAppTheme &theme = ThemeScope::of(this);
    const QColor iconColor =
        m_options.desktop ? theme.scheme.primary : theme.scheme.onPrimaryContainer;
    // The icon is rendered for the screen's pixel ratio: at a ratio of 2, the 20-pixel size gives
    // a 40-pixel image that stays sharp.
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

void VideoResultCard::paintEvent(QPaintEvent *)
{
    // The base class only hides the content widget, while the background belongs to the card
    // itself and has to be skipped here.
    if (isHiddenAsReported())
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
    // Half a pixel of inset keeps the one-pixel outline inside the widget: at a width of 200 the
    // path runs from 0.5 to 199.5, and the stroke covers 0 to 200.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
}
