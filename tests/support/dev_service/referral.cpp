#include "dev_service/referral.h"

#include "dev_service_fixtures.h"
#include "fake_service.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QRadialGradient>

namespace {

// The path the fixture design gives as its background image.
constexpr char kBackgroundPath[] = "/files/referral/poster-background.png";

// Soft light over a dark violet field, drawn here rather than shipped as a binary file.
QByteArray drawBackground()
{
    QImage image(540, 720, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    QLinearGradient base(0, 0, 540, 720);
    base.setColorAt(0, QColor(0x1e, 0x1b, 0x4b));
    base.setColorAt(1, QColor(0x3b, 0x07, 0x64));
    painter.fillRect(image.rect(), base);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const struct
    {
        QPointF centre;
        qreal radius;
        QColor colour;
    } lights[] = {
        {{420, 120}, 260, QColor(0xc0, 0x84, 0xfc, 150)},
        {{90, 560}, 300, QColor(0x22, 0xd3, 0xee, 90)},
        {{300, 380}, 180, QColor(0xfd, 0xe0, 0x47, 60)},
    };
    for (const auto &light : lights) {
        QRadialGradient glow(light.centre, light.radius);
        glow.setColorAt(0, light.colour);
        glow.setColorAt(1, QColor(0, 0, 0, 0));
        painter.setBrush(glow);
        painter.drawEllipse(light.centre, light.radius, light.radius);
    }
    painter.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

} // namespace

void registerReferralDevService(FakeService &service, const DevServiceFixtures &fixtures)
{
    fixtures.serve(service);
    service.route("GET", kBackgroundPath, [](const RecordedRequest &) {
        // Drawn on the first request, on a server thread; a function-local static is safe there.
        static const QByteArray png = drawBackground();
        return FakeResponse::bytes(png, "image/png");
    });
}
