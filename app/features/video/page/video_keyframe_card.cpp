#include "features/video/page/video_keyframe_card.h"

#include "features/reporting/content_report_button.h"
#include "features/video/page/video_creation_page_state.h"
#include "features/video/playback/video_card_glyphs.h"
#include "features/video/playback/video_report_targets.h"

#include "core/detached_task.h"
#include "core/reporting/content_report_scope.h"
#include "core/reporting/reported_content_controller.h"
#include "core/theme/theme_scope.h"
#include "platform/cached_network_image.h"
#include "platform/controls/circular_progress_indicator.h"
#include "platform/controls/control_icons.h"
#include "platform/controls/outlined_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace VideoStudio;

namespace {

constexpr int kIconSize = 20;
constexpr int kSpinnerSize = 18;
constexpr int kFrameRadius = 10;
constexpr int kSpacing = 10;

QPixmap glyphPixmap(VideoCardGlyphs::Glyph glyph, const QColor &color, const QWidget *widget)
{
    // The size is in logical pixels and the ratio is the widget's own, so the glyph stays sharp on
    // scaled screens.
    return VideoCardGlyphs::icon(glyph, kIconSize, color, color, widget)
        .pixmap(QSize(kIconSize, kIconSize), widget->devicePixelRatioF());
}

// A box at 16:9 of its width, its one child laid over all of it.
class AspectTile : public QWidget
{
public:
    using QWidget::QWidget;

    // Makes a layout ask heightForWidth(), without which the box would not follow its width.
    bool hasHeightForWidth() const override { return true; }
    // Multiplies before dividing to lose less in the rounding: 300 gives 2700 / 16 = 168, while
    // 300 / 16 * 9 would give 162.
    int heightForWidth(int width) const override { return width * 9 / 16; }
    QSize sizeHint() const override { return {320, 180}; }
    QSize minimumSizeHint() const override { return {96, 54}; }

protected:
    void resizeEvent(QResizeEvent *) override
    {
        // Stands in for a layout. Direct children only, as going deeper would stretch the widgets
        // inside the picture too.
        for (QWidget *child : findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            child->setGeometry(rect());
    }
};

// What a frame shows when its picture does not load: a light grey box with a picture icon.
class FrameFallback : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath box;
        box.addRoundedRect(QRectF(rect()), kFrameRadius, kFrameRadius);
        // fromRgba() keeps the constant's alpha, whereas the QColor made from a plain number for
        // the icon below is always opaque.
        painter.fillPath(box, QColor::fromRgba(VideoKeyframeCard::kFrameFallbackColor));
        // A square of 28 centred in the box: at 320 by 180 its corner lies at 146, 76.
        const QRectF icon(QPointF(width() / 2.0 - 14, height() / 2.0 - 14), QSizeF(28, 28));
        VideoCardGlyphs::paint(painter, VideoCardGlyphs::Glyph::picture, icon, QColor(0x9CA3AF));
    }
};

} // namespace

VideoKeyframeCard::VideoKeyframeCard(VideoCreationPageState &state, QWidget *parent)
    : VideoReportableCard(parent), m_state(state)
{
    setObjectName(u"video-creation-keyframe-card"_s);
    QVBoxLayout *column = contentColumn();
    column->setSpacing(kSpacing);

    QHBoxLayout *header = addHeader(m_icon, m_title);
    // The target is worked out when the button asks for it, so it names the frames the state holds
    // then and not those at construction.
    m_report = new ContentReportButton(
        [this] { return keyframesReportTarget(frames(m_state)); }, {}, content());
    m_report->setObjectName(u"video-creation-keyframe-report"_s);
    auto *spinner = new CircularProgressIndicator(content());
    spinner->setFixedSize(kSpinnerSize, kSpinnerSize);
    spinner->setStrokeWidth(2);
    m_progress = spinner;
    m_done = new QLabel(content());
    header->addWidget(m_report);
    header->addWidget(m_progress);
    header->addWidget(m_done);

    m_description = new QLabel(content());
    m_description->setWordWrap(true);
    m_description->setProperty("tone", u"muted"_s);
    column->addWidget(m_description);
    m_stale = new QLabel(content());
    m_stale->setObjectName(u"video-creation-keyframe-stale"_s);
    m_stale->setWordWrap(true);
    QFont staleFont = m_stale->font();
    staleFont.setWeight(QFont::DemiBold);
    m_stale->setFont(staleFont);
    column->addWidget(m_stale);
    m_error = new QLabel(content());
    m_error->setObjectName(u"video-creation-keyframe-error"_s);
    m_error->setWordWrap(true);
    m_error->setProperty("tone", u"error"_s);
    column->addWidget(m_error);

    m_frames = new QWidget(content());
    auto *frameRow = new QHBoxLayout(m_frames);
    frameRow->setContentsMargins(0, 0, 0, 0);
    frameRow->setSpacing(kSpacing);
    m_first = makeSlot(m_frames);
    m_end = makeSlot(m_frames);
    // Equal stretch gives both frames half of the row. A hidden column takes no space, so a single
    // frame gets the full width.
    frameRow->addWidget(m_first.column, 1);
    frameRow->addWidget(m_end.column, 1);
    column->addWidget(m_frames);

    m_action = new QPushButton(content());
    m_action->setObjectName(u"video-creation-keyframe-action"_s);
    m_action->setProperty("variant", u"outlined"_s);
    column->addWidget(m_action, 0, Qt::AlignLeft);

    connect(m_action, &QPushButton::clicked, this, [this] {
        // Tests the state at the click itself and does not rely on the button having been
        // refreshed.
        if (actionEnabled(m_state))
            runDetached(m_state.generateProductKeyframesManually(), u"video keyframes"_s);
    });
    // The card keeps a plain reference to the state, so the state must outlive it.
    connect(&m_state, &VideoCreationPageState::changed, this, [this] { refresh(); });
    refresh();
}

// Builds one picture with its label. The result holds only plain pointers: the widgets belong to
// their parents, so the slot can be copied freely.
VideoKeyframeCard::FrameSlot VideoKeyframeCard::makeSlot(QWidget *parent)
{
    FrameSlot slot;
    slot.column = new QWidget(parent);
    auto *column = new QVBoxLayout(slot.column);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    slot.tile = new AspectTile(slot.column);
    slot.image = new CachedNetworkImage(slot.tile);
    slot.image->setFit(CachedNetworkImage::Fit::cover);
    slot.image->setErrorBuilder(
        [](QWidget *parent, const QString &) { return new FrameFallback(parent); });
    // The corners outside the rounded frame take the card's fill.
    CachedNetworkImage *image = slot.image;
    // Captures the picture's pointer by value, since slot is a local and ends with this method.
    // The theme is read at each painting, so the corners follow a change of theme.
    slot.image->setFramePainter([this, image](QPainter &painter, const QRect &, bool) {
        const QRectF box(image->rect());
        QPainterPath outside;
        outside.addRect(box);
        QPainterPath frame;
        frame.addRoundedRect(box, kFrameRadius, kFrameRadius);
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        // The full box less the rounded frame leaves just the four corners, painted over a picture
        // that the cover fit stretches right into them.
        painter.fillPath(outside.subtracted(frame),
                         ThemeScope::of(this).components.card.background);
        // Gives the painter back as it came, without the antialiasing set here.
        painter.restore();
    });
    slot.label = new QLabel(slot.column);
    slot.label->setAlignment(Qt::AlignHCenter);
    slot.label->setProperty("tone", u"muted"_s);
    column->addWidget(slot.tile);
    column->addWidget(slot.label);
    return slot;
}

// Collects the frames that exist, first before end. With only an end frame the list has one entry
// and that frame is at position 0, so a position does not tell the role.
QList<ProductKeyframe> VideoKeyframeCard::frames(const VideoCreationPageState &state)
{
    QList<ProductKeyframe> frames;
    if (state.firstKeyframe())
        frames.append(*state.firstKeyframe());
    if (state.endKeyframe())
        frames.append(*state.endKeyframe());
    return frames;
}

// A run needs a product image, a selected model and a frame model, and a workspace that is not
// read-only and has no reset, generation, image analysis or keyframe run under way.
bool VideoKeyframeCard::actionEnabled(const VideoCreationPageState &state)
{
    return !state.readOnly() && !state.resetting() && !state.generating() &&
           !state.analyzingImage() && state.keyframeStatus() != u"generating" &&
           state.productImage() && state.selectedModel() && state.frameModel();
}

void VideoKeyframeCard::refresh()
{
    const QList<ProductKeyframe> shown = frames(m_state);
    // An empty list is not looked up at all, so a card without frames stays visible and can offer
    // to generate them.
    const bool hidden = !shown.isEmpty() && isContentReported(this, keyframesReportTarget(shown));
    // Called with false as well, which brings back a card hidden earlier. A hidden card keeps its
    // old contents, and the next refresh that shows it rewrites them.
    setHiddenAsReported(hidden);
    if (hidden)
        return;

    const VideoTexts texts = VideoTexts::of(this);
    const VantleAppTheme &theme = ThemeScope::of(this);
    const bool generating = m_state.keyframeStatus() == u"generating";
    const bool ready = m_state.keyframeStatus() == u"ready";

    m_icon->setPixmap(glyphPixmap(VideoCardGlyphs::Glyph::keyframes, theme.colors.accent, this));
    m_title->setText(texts.keyframesTitle());
    m_report->setVisible(!shown.isEmpty());
    m_progress->setVisible(generating);
    // Only one of the two marks can show: the spinner while generating, the tick when ready, and
    // neither in other states.
    m_done->setVisible(!generating && ready);
    m_done->setPixmap(glyphPixmap(VideoCardGlyphs::Glyph::done, theme.scheme.primary, this));
    m_done->setAccessibleName(m_state.keyframeStatus());

    m_description->setText(generating ? texts.creatingKeyframesLabel()
                                      : texts.keyframesDescription());
    m_stale->setVisible(m_state.keyframesStale());
    m_stale->setText(texts.keyframesStaleWarning());
    // Written at each refresh so that the colour follows the theme.
    m_stale->setStyleSheet(u"color: %1;"_s.arg(theme.colors.accent.name()));
    m_error->setVisible(m_state.keyframeError().has_value());
    m_error->setText(m_state.keyframeError().value_or(QString()));

    m_frames->setVisible(!shown.isEmpty());
    const FrameSlot *slots[] = {&m_first, &m_end};
    // Fills the slots by position and not by role. If only the end frame exists, m_first shows it
    // and m_end is hidden.
    for (int i = 0; i < 2; ++i) {
        const FrameSlot &slot = *slots[i];
        const bool present = i < shown.size();
        slot.column->setVisible(present);
        if (!present)
            continue;
        const ProductKeyframe &frame = shown.at(i);
        // The state signals many changes that leave the frames alone; comparing first avoids
        // setting an address the picture already has.
        if (slot.image->url() != frame.url)
            slot.image->setUrl(frame.url);
        // The label comes from the frame's role, which keeps it right when an end frame stands in
        // the first slot.
        const QString label =
            frame.role == u"first" ? texts.firstFrameLabel() : texts.endFrameLabel();
        slot.label->setText(label);
        slot.image->setAccessibleName(label);
    }

    m_action->setText(shown.isEmpty() ? texts.generateKeyframesLabel()
                                      : texts.updateKeyframesLabel());
    m_action->setEnabled(actionEnabled(m_state));
    // The empty icon takes the spinner off the button again when the run is over.
    m_action->setIcon(
        generating ? ControlIcons::spinnerIcon(
                         kSpinnerSize, 14, theme.colors.textDisabled, 2, 90, devicePixelRatioF())
                   : QIcon());
}

void VideoKeyframeCard::paintEvent(QPaintEvent *)
{
    // A card hidden as reported draws no background or outline, so no empty frame is left behind.
    if (isHiddenAsReported())
        return;
    QPainter painter(this);
    OutlinedCard::paintCard(painter, this, rect());
}
