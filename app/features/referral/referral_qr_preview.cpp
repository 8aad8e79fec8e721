/*
 * Shows the referral address as a QR code on a white plate with the brand mark in its centre. The
 * address is encoded once, in the constructor; codeSide gives the code's side, sizeHint adds the
 * padding, and paintEvent uses that same hint, so layout and drawing agree.
 */
#include "features/referral/referral_qr_preview.h"

#include "core/theme/vantle_tokens.h"
#include "platform/qr/qr_code_painter.h"

#include <QIcon>
#include <QPainter>
#include <QPainterPath>

using namespace Qt::StringLiterals;
using namespace VantleToken;

namespace {

const QString kLogo = u":/assets/brand/logo.svg"_s;

void fillPlate(QPainter &painter, const QRectF &rect, qreal radius)
{
    QPainterPath plate;
    plate.addRoundedRect(rect, radius, radius);
    painter.fillPath(plate, QColor(VantlePrimitive::kWhite));
}

} // namespace

ReferralQrPreview::ReferralQrPreview(const QString &url, QWidget *parent)
    : QWidget(parent)
    , m_url(url)
    // High correction: the brand mark covers the centre.
    , m_code(QrCode::encode(url, QrCode::ErrorCorrection::High))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

int ReferralQrPreview::codeSide() const
{
    // The side depends on the device pixel ratio, so the hint can differ between screens.
    return int(QrCodePainter::sideFor(m_code, 0, kCodeSize, devicePixelRatioF()));
}

QSize ReferralQrPreview::sizeHint() const
{
    // With a code of 192 and a padding of 12 the plate is 192 + 24 = 216 wide.
    const int side = codeSide() + 2 * kPlatePadding;
    return {side, side};
}

// +--------------- plate (white, radius 8) ---------------+
// | 12 | code 192 x 192 or more, the mark in its centre | 12 |
// +--------------------------------------------------------+
void ReferralQrPreview::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QSize side = sizeHint();
    // Centred if the widget is larger than its hint: 300 wide with a plate of 216 starts it at 42.
    const QRectF plate(QPointF((width() - side.width()) / 2.0, (height() - side.height()) / 2.0),
                       side);
    fillPlate(painter, plate, kRadiusM);
    // An address that gave no code leaves the empty plate.
    if (m_code.isNull())
        return;
    const QRectF codeRect =
        plate.adjusted(kPlatePadding, kPlatePadding, -kPlatePadding, -kPlatePadding);
    // Smoothing would blur the edges between modules; it returns for the rounded plate of the
    // mark.
    painter.setRenderHint(QPainter::Antialiasing, false);
    QrCodeStyle style;
    style.dark = QColor(VantlePrimitive::kBlack);
    const QRectF painted = QrCodePainter::paint(painter, m_code, codeRect, style);
    painter.setRenderHint(QPainter::Antialiasing);
    // The mark's plate hides no more modules than the code restores; the mark keeps its share.
    const qreal logoPlate = kLogoSize + 2 * kLogoPlatePadding;
    const QRectF markPlate = QrCodePainter::markRect(m_code, 0, painted, logoPlate);
    if (markPlate.isEmpty())
        return;
    // If markRect grants less than asked, radius and padding shrink alike: half the width halves
    // both.
    const qreal scale = markPlate.width() / logoPlate;
    fillPlate(painter, markPlate, kRadiusM * scale);
    const qreal inset = kLogoPlatePadding * scale;
    QIcon(kLogo).paint(&painter, markPlate.adjusted(inset, inset, -inset, -inset).toRect());
}
