/*
 * Paints a candidate's thumbnail in one of three phases. The phase is worked out from whether the
 * bytes have arrived and whether they decoded to a picture, and painting depends only on that
 * phase and the kept image.
 */
#include "features/studio/tavvi/tavvi_candidate_picture.h"

#include "features/studio/tavvi/tavvi_media_poster.h"

#include "core/theme/theme_scope.h"
#include "core/theme/vantle_color_scheme.h"
#include "platform/controls/lucide_glyphs.h"

#include <QPainter>

namespace {

constexpr int kSymbolSize = 32;

} // namespace

TavviCandidatePicture::TavviCandidatePicture(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("tavvi-candidate-picture"));
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// Only the first bytes that arrive are decoded; later ones are ignored, even if they differ or the
// first ones were broken. A call with arrived false returns to the placeholder but keeps the
// decoded image.
void TavviCandidatePicture::setBytes(const QByteArray &bytes, bool arrived)
{
    // Decoded once; a section closed and opened again shows the same picture.
    if (arrived && !m_decoded) {
        m_decoded = true;
        m_image = TavviMediaPoster::decode(bytes);
    }
    const Phase phase =
        !arrived ? Phase::placeholder : (m_image.isNull() ? Phase::broken : Phase::image);
    // Comparing phases is enough to know when to repaint: the image is set only on first arrival,
    // and that call also leaves the placeholder phase.
    if (phase != m_phase) {
        m_phase = phase;
        update();
    }
}

void TavviCandidatePicture::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    TavviMediaPoster::paintArea(p, this, m_phase == Phase::image ? m_image : QImage());
    if (m_phase == Phase::image)
        return;
    const char32_t glyph =
        m_phase == Phase::broken ? LucideGlyphs::kImageOff : LucideGlyphs::kImage;
    LucideGlyphs::paint(
        p, glyph, QRectF(rect()), kSymbolSize, ThemeScope::of(this).scheme.onSurfaceVariant);
}
