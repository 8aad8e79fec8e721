/*
 * Keeps a window size in a small JSON file and fits a saved size to the screen space at hand.
 * load() gives nothing for a missing file, broken JSON or unusable numbers alike, so its caller
 * needs just one fallback. save() writes the shape that load() accepts. restoredGeometry() touches
 * no file and works purely on its arguments.
 */
#include "window_size_store.h"

#include "core/atomic_file.h"
#include "core/json.h"
#include "core/preferences.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace {

const char *const kSizeKey = "MainWindowSize";

} // namespace

WindowSizeStore::WindowSizeStore(QString filePath) : m_filePath(std::move(filePath))
{}

QString WindowSizeStore::defaultFilePath()
{
    return QFileInfo(Preferences::defaultFilePath()).absolutePath() +
           QStringLiteral("/host_window.json");
}

std::optional<QSizeF> WindowSizeStore::load() const
{
    QFile file(m_filePath);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // A parse failure becomes a null Json, which the object check below rejects like any other
    // wrong shape.
    const Json document = parseJson(file.readAll()).value_or(Json());
    if (!document.is_object() || !document.contains(kSizeKey))
        return std::nullopt;
    const Json &size = document[kSizeKey];
    if (!size.is_array() || size.size() != 2)
        return std::nullopt;
    for (const Json &element : size) {
        if (!element.is_number())
            return std::nullopt;
        const double value = element.get<double>();
        if (!std::isfinite(value) || value <= 0)
            return std::nullopt;
    }
    return QSizeF(size[0].get<double>(), size[1].get<double>());
}

bool WindowSizeStore::save(const QSizeF &size) const
{
    Json document = Json::object();
    document[kSizeKey] = Json::array({size.width(), size.height()});
    return writeFileAtomically(m_filePath, QByteArray::fromStdString(document.dump(2) + '\n'));
}

QRect WindowSizeStore::restoredGeometry(const QSizeF &saved,
                                        const QRect &available,
                                        const QSize &minimum,
                                        const QRect &current)
{
    // The minimum is applied first and available last, so available wins a conflict: saved 500,
    // minimum 800 and available 700 give 700.
    const int width = std::min(available.width(), std::max(qRound(saved.width()), minimum.width()));
    const int height =
        std::min(available.height(), std::max(qRound(saved.height()), minimum.height()));
    // Added up by hand because QRect::right() and bottom() lie one pixel short of the true edge.
    const int right = available.x() + available.width();
    const int bottom = available.y() + available.height();
    // With available from 0 to 1920, width 1200 and current x 900, the result is min(720, 900) =
    // 720.
    const int x = std::min(right - width, std::max(current.x(), available.x()));
    // Qt's y grows downwards: keeping the top edge is clamping the top, the visible top
    // winning over the visible bottom as the title bar must stay reachable.
    const int y = std::max(available.y(), std::min(current.y(), bottom - height));
    return QRect(x, y, width, height);
}
