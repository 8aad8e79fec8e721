/*
 * Builds the made-up data of the projects list from constants: styles, their covers and two odd
 * projects. The style table feeds both the style list and the cover drawing, so an address given
 * out by the one is a name the other recognises. Only the list failures keep state, which lasts as
 * long as their object.
 */
#include "dev_service/tavvi_projects.h"

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QPainter>

using Json = nlohmann::ordered_json;
using namespace Qt::StringLiterals;

namespace {

// The id also names the cover file; the colour is used only to paint it.
struct Style
{
    const char *id;
    const char *category;
    const char *zh;
    const char *en;
    QRgb colour;
};

// The Chinese labels are the service's data, as a server would send them.
const Style kStyles[] = {
    {"ink-wash", "painting", "\xe6\xb0\xb4\xe5\xa2\xa8", "Ink wash", 0x3b4a5a},
    {"noir", "live", "\xe9\xbb\x91\xe8\x89\xb2\xe7\x94\xb5\xe5\xbd\xb1", "Noir", 0x262626},
    {"paper-cut", "craft", "\xe5\x89\xaa\xe7\xba\xb8", "Paper cut", 0xb0413e},
};

} // namespace

Json tavviDevVisualStyles(const QString &origin)
{
    Json styles = Json::array();
    for (const Style &style : kStyles) {
        const QString cover =
            origin + u"/api/studio/tavvi/dev/covers/"_s + QString::fromLatin1(style.id) + u".png"_s;
        styles.push_back({{"id", style.id},
                          {"category", style.category},
                          {"label", {{"zh", style.zh}, {"en", style.en}}},
                          {"coverUrl", cover.toStdString()}});
    }
    return styles;
}

FakeResponse tavviDevCover(const QString &name)
{
    // Stays for a name that matches no style, so an unknown cover is a plain grey picture, not an
    // error.
    QRgb colour = 0x555555;
    for (const Style &style : kStyles) {
        if (name == QString::fromLatin1(style.id) + u".png"_s)
            colour = style.colour;
    }
    QImage image(144, 96, QImage::Format_RGB32);
    // QColor ignores the alpha of a QRgb, so the table's colours need none.
    image.fill(QColor(colour));
    QPainter painter(&image);
    painter.setPen(QColor(255, 255, 255, 160));
    // Each line climbs 96 pixels to the right over the full height. Starting at -96 lets the
    // stripes cover the upper left corner too.
    for (int x = -96; x < 144; x += 16)
        painter.drawLine(x, 96, x + 96, 0);
    // Ends the painting before the image is saved.
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return FakeResponse::bytes(bytes, "image/png");
}

QList<Json> tavviDevListProjects()
{
    // Leaves out "stage" and "shots", so that each project below adds just what it is meant to
    // show.
    const auto project = [](const char *id, const char *title) {
        return Json{{"id", id},
                    {"version", 1},
                    {"title", title},
                    {"script", ""},
                    {"style", "noir"},
                    {"ratio", "16:9"},
                    {"characters", Json::array()},
                    {"scenes", Json::array()}};
    };
    Json unstaged = project("dev-tavvi-no-stage", "A project that never recorded its stage");
    unstaged["shots"] = Json::array();
    Json beyond = project("dev-tavvi-stage-seven",
                          "Stage seven: a newer server's stage, shown as the last one here");
    beyond["stage"] = 7;
    beyond["shots"] = Json::array();
    return {unstaged, beyond};
}

// Notes the organisation as it answers true, so the next call for it gives false.
bool TavviDevListFailures::failsFirst(const QByteArray &orgId)
{
    if (orgId != "org-harbor-studio" || m_failed.contains(orgId))
        return false;
    m_failed.insert(orgId);
    return true;
}
