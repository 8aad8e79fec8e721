#include "dev_service/marketplace.h"

#include "dev_service_fixtures.h"
#include "fake_response.h"
#include "fake_service.h"
#include "recorded_request.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

using namespace Qt::StringLiterals;

namespace {

const QString kLogos = u"/api/marketplace/assets/logos/"_s;
const QString kCovers = u"/api/marketplace/assets/covers/"_s;

// The name without its folder and ".png"; empty when it is anything else.
QString imageName(const QString &path, const QString &folder)
{
    QString name = path.mid(folder.size());
    if (!name.endsWith(u".png"_s))
        return {};
    name.chop(4);
    for (const QChar c : std::as_const(name)) {
        if (!c.isLetterOrNumber() && c != u'-')
            return {};
    }
    return name;
}

} // namespace

QByteArray marketplaceDevServiceImage(const QString &name, bool cover)
{
    const QByteArray digest = QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Md5);
    const QColor colour = QColor::fromHsv(quint8(digest.at(0)) * 360 / 256, 150, 210);
    const QSize size = cover ? QSize(640, 400) : QSize(128, 128);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    if (cover) {
        QLinearGradient gradient(0, 0, size.width(), size.height());
        gradient.setColorAt(0, colour.lighter(130));
        gradient.setColorAt(1, colour.darker(140));
        painter.fillRect(image.rect(), gradient);
        painter.setPen(QPen(QColor(255, 255, 255, 90), 10));
        for (int x = -size.height(); x < size.width(); x += 60)
            painter.drawLine(x, size.height(), x + size.height(), 0);
    } else {
        QPainterPath tile;
        tile.addRoundedRect(QRectF(4, 4, 120, 120), 28, 28);
        painter.fillPath(tile, colour);
        painter.setPen(Qt::white);
        QFont font;
        font.setPixelSize(64);
        font.setBold(true);
        painter.setFont(font);
        painter.drawText(image.rect(), Qt::AlignCenter, name.left(1).toUpper());
    }
    painter.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

void registerMarketplaceDevService(FakeService &service, const DevServiceFixtures &fixtures)
{
    fixtures.serve(service);
    for (const auto &[folder, cover] : {std::pair{kLogos, false}, std::pair{kCovers, true}}) {
        const QString base = folder;
        const bool isCover = cover;
        service.route("GET", base + u'*', [base, isCover](const RecordedRequest &request) {
            // The service's own artwork is for signed-in clients only, as the real one.
            const bool signedIn = std::any_of(
                request.headers.cbegin(), request.headers.cend(), [](const auto &header) {
                    return header.first.compare("authorization", Qt::CaseInsensitive) == 0 &&
                           header.second.startsWith("Bearer ");
                });
            if (!signedIn)
                return FakeResponse::error(401, u"unauthorized"_s, u"Login required"_s);
            const QString name = imageName(request.path, base);
            if (name.isEmpty())
                return FakeResponse::error(404, u"not_found"_s, u"No such image"_s);
            return FakeResponse::bytes(marketplaceDevServiceImage(name, isCover), "image/png");
        });
    }
}
