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

QSize ReferralQrPreview::sizeHint() const
{
    const int side = kCodeSize + 2 * kPlatePadding;
    return {side, side};
}

// +--------------- plate (white, radius 8) ---------------+
// | 12 | code 192 x 192, the mark's plate in its centre | 12 |
// +--------------------------------------------------------+
void ReferralQrPreview::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QSize side = sizeHint();
    const QRectF plate(QPointF((width() - side.width()) / 2.0, (height() - side.height()) / 2.0),
                       side);
    fillPlate(painter, plate, kRadiusM);
    if (m_code.isNull())
        return;
    const QRectF codeRect =
        plate.adjusted(kPlatePadding, kPlatePadding, -kPlatePadding, -kPlatePadding);
    painter.setRenderHint(QPainter::Antialiasing, false);
    QrCodeStyle style;
    style.dark = QColor(VantlePrimitive::kBlack);
    QrCodePainter::paint(painter, m_code, codeRect, style);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal logoPlate = kLogoSize + 2 * kLogoPlatePadding;
    const QRectF markPlate(codeRect.center() - QPointF(logoPlate / 2, logoPlate / 2),
                           QSizeF(logoPlate, logoPlate));
    fillPlate(painter, markPlate, kRadiusM);
    const QRect mark =
        markPlate
            .adjusted(kLogoPlatePadding, kLogoPlatePadding, -kLogoPlatePadding, -kLogoPlatePadding)
            .toRect();
    QIcon(kLogo).paint(&painter, mark);
}
