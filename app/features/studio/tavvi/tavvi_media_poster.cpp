/*
 * Loads, decodes and paints one job's thumbnail, with m_phase deciding what is drawn. The
 * constructor picks the first phase: empty without a job, hidden for a job the state hides,
 * otherwise loading. Only the last one starts load(), which ends in image or failed and asks for a
 * repaint. No phase leads back to loading, so another attempt takes a new widget.
 */
#include "features/studio/tavvi/tavvi_media_poster.h"

#include "features/studio/tavvi/tavvi_strings.h"
#include "features/studio/tavvi/tavvi_workspace_page_state.h"

#include "core/detached_task.h"
#include "core/theme/theme_scope.h"
#include "core/theme/vantle_color_scheme.h"
#include "core/theme/vantle_tokens.h"
#include "platform/controls/circular_progress_indicator.h"
#include "platform/controls/lucide_glyphs.h"

#include <QBuffer>
#include <QImageReader>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace {

constexpr int kSymbolSize = 32;

} // namespace

TavviMediaPoster::TavviMediaPoster(TavviWorkspacePageState &state,
                                   const QString &keySuffix,
                                   std::optional<TavviJob> job,
                                   QWidget *parent)
    : QWidget(parent), m_state(state), m_job(std::move(job))
{
    setObjectName(u"tavvi-shot-poster-"_s + keySuffix);
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    if (!m_job)
        return;
    // The cursor and the click depend on the job alone, so a hidden or failed poster can be opened
    // too.
    setCursor(Qt::PointingHandCursor);
    if (m_state.isHidden(*m_job)) {
        m_phase = Phase::hidden;
        return;
    }
    m_phase = Phase::loading;
    m_progress = new CircularProgressIndicator(this);
    placeProgress();
    // Started last: a QCoro task runs at once up to its first suspension, so load() may already
    // use the phase and the progress indicator set above.
    runDetached(load(), u"tavvi poster"_s);
}

void TavviMediaPoster::setOnOpen(std::function<void(const TavviJob &job)> onOpen)
{
    m_onOpen = std::move(onOpen);
}

bool TavviMediaPoster::playMarkShown() const
{
    return m_phase == Phase::image && m_job && m_job->kind != u"image";
}

// Asks the reader for the size before reading, so that the picture is scaled as part of the read.
// If the size is unknown, the picture is read unscaled.
QImage TavviMediaPoster::decode(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    // 1280x720 gives 640x360, and smaller pictures are enlarged to the same width. A 4000x2 strip
    // would get height 2 * 640 / 4000 = 0, so the height is kept at 1 or more. The width test
    // prevents a division by zero.
    if (size.isValid() && size.width() > 0)
        reader.setScaledSize(
            QSize(kDecodeWidth, std::max(1, size.height() * kDecodeWidth / size.width())));
    return reader.read();
}

QCoro::Task<> TavviMediaPoster::load()
{
    // The widget may be destroyed while the coroutine waits; members may be touched after the
    // co_await only if this pointer is still set.
    const QPointer<TavviMediaPoster> self(this);
    const SharedTask<QByteArray> pending = m_state.poster(m_job->id);
    QImage image;
    try {
        const QByteArray bytes = co_await pending;
        if (!self)
            co_return;
        image = decode(bytes);
    } catch (...) {
        // A failed fetch is not passed on: the image stays null, which becomes the failed phase
        // below, just as for bytes that do not decode.
        if (!self)
            co_return;
    }
    m_image = std::move(image);
    m_phase = m_image.isNull() ? Phase::failed : Phase::image;
    delete m_progress;
    // Later resize events call placeProgress(), which skips a null indicator.
    m_progress = nullptr;
    update();
}

// No layout manages the indicator, so it is centred by hand, at construction and again on each
// resize.
void TavviMediaPoster::placeProgress()
{
    if (!m_progress)
        return;
    const QSize size = m_progress->sizeHint();
    m_progress->setGeometry(QRect(rect().center() - QPoint(size.width(), size.height()) / 2, size));
}

void TavviMediaPoster::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeProgress();
}

void TavviMediaPoster::mouseReleaseEvent(QMouseEvent *event)
{
    // A press that is dragged off the poster and released outside opens nothing.
    if (event->button() == Qt::LeftButton && m_job &&
        rect().contains(event->position().toPoint()) && m_onOpen)
        m_onOpen(*m_job);
    QWidget::mouseReleaseEvent(event);
}

void TavviMediaPoster::paintArea(QPainter &painter, const QWidget *widget, const QImage &image)
{
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath area;
    area.addRoundedRect(QRectF(widget->rect()), VantleToken::kRadiusM, VantleToken::kRadiusM);
    painter.fillPath(area, ThemeScope::of(widget).scheme.surfaceContainerHighest);
    if (image.isNull())
        return;
    painter.setClipPath(area);
    // A 640x360 image in a 400x180 widget becomes 320x180 and starts at x = (400 - 320) / 2 = 40,
    // leaving background on both sides.
    const QSize fitted = image.size().scaled(widget->size(), Qt::KeepAspectRatio);
    const QRect target(
        QPoint((widget->width() - fitted.width()) / 2, (widget->height() - fitted.height()) / 2),
        fitted);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, image);
}

void TavviMediaPoster::paintEvent(QPaintEvent *)
{
    const VantleColorScheme &scheme = ThemeScope::of(this).scheme;
    QPainter p(this);
    paintArea(p, this, m_phase == Phase::image ? m_image : QImage());
    // The indicator is a child widget and paints itself over the area.
    if (m_phase == Phase::loading)
        return;
    if (m_phase == Phase::image) {
        if (playMarkShown()) {
            const QRectF mark(QPointF(rect().center()) - QPointF(kPlayMark, kPlayMark) / 2.0,
                              QSizeF(kPlayMark, kPlayMark));
            QColor backdrop(VantlePrimitive::kBlack);
            backdrop.setAlphaF(VantleScale::kOpacity50);
            p.setPen(Qt::NoPen);
            p.setBrush(backdrop);
            p.drawEllipse(mark);
            const QIcon play = LucideGlyphs::icon(
                LucideGlyphs::kPlay, kPlayMark / 2, QColor(VantlePrimitive::kWhite));
            // For a mark of 48 this is 12, so the icon fills a 24x24 square in the middle of the
            // circle.
            const int half = kPlayMark / 4;
            play.paint(&p, QRect(rect().center() - QPoint(half, half), QSize(2 * half, 2 * half)));
        }
        return;
    }
    const TavviStrings texts = TavviStrings::of(this);
    QString text;
    char32_t glyph = LucideGlyphs::kImage;
    if (m_phase == Phase::empty) {
        text = texts.posterNotGenerated();
    } else if (m_phase == Phase::failed) {
        text = texts.posterUnavailable();
        glyph = LucideGlyphs::kImageOff;
    } else {
        // Only the hidden phase gets here, as loading and image have returned above.
        text = texts.textReported();
        glyph = LucideGlyphs::kImageOff;
    }
    const int gap = VantleToken::kPaddingS;
    const QFontMetrics metrics(font());
    const QRect inner = rect().adjusted(gap, gap, -gap, -gap);
    const QRect textBox = metrics.boundingRect(inner, Qt::AlignHCenter | Qt::TextWordWrap, text);
    // Centres symbol, gap and wrapped text as one block: with a gap of 8 and text 20 high, a
    // height of 180 gives (180 - 32 - 8 - 20) / 2 = 60.
    const int top = (height() - kSymbolSize - gap - textBox.height()) / 2;
    LucideGlyphs::icon(glyph, kSymbolSize, scheme.onSurfaceVariant)
        .paint(&p, QRect((width() - kSymbolSize) / 2, top, kSymbolSize, kSymbolSize));
    p.setPen(scheme.onSurfaceVariant);
    // Width and flags must match the measuring call above, or the text could wrap differently and
    // outgrow its box.
    p.drawText(QRect(inner.left(), top + kSymbolSize + gap, inner.width(), textBox.height()),
               Qt::AlignHCenter | Qt::TextWordWrap,
               text);
}
