/*
 * Reads a folder of JSON files into one ordered list of canned routes and registers them with the
 * fake service. load() gathers the file names, those at the top first and then each area's, and
 * loadFile() has a DevServiceRouteReader turn every entry into a route. The order of the list
 * carries meaning, since a later route wins over an earlier one. applyTo() hands each registered
 * area its own subset and serves the routes of the top files after them.
 */
#include "dev_service_fixtures.h"

#include "dev_service/dev_service_area.h"
#include "dev_service/dev_service_route_reader.h"
#include "fake_service.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <algorithm>

using Json = nlohmann::ordered_json;

namespace {

// Names an entry for error messages: index 0 with both fields gives "entry 1 (GET /api/x)". The
// entry may be the malformed one, so its type is checked first; value() throws on anything but an
// object.
QString describe(const Json &entry, qsizetype index)
{
    QString text = QStringLiteral("entry %1").arg(index + 1);
    if (entry.is_object() && entry.value("method", Json()).is_string() &&
        entry.value("path", Json()).is_string()) {
        text += QStringLiteral(" (%1 %2)")
                    .arg(QString::fromStdString(entry.at("method").get<std::string>()),
                         QString::fromStdString(entry.at("path").get<std::string>()));
    }
    return text;
}

// The *.json files under an area's folder, at any depth, in name order.
QStringList jsonFilesUnder(const QDir &root, const QString &area)
{
    QStringList files;
    QDirIterator it(root.filePath(area),
                    {QStringLiteral("*.json")},
                    QDir::Files | QDir::Readable,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(root.relativeFilePath(it.next()));
    // QDirIterator promises no order, and the order decides which of two equal routes wins, so
    // sorting keeps the result the same on every machine.
    files.sort();
    return files;
}

} // namespace

bool DevServiceFixtures::load(const QString &directory)
{
    m_routes.clear();
    m_files.clear();
    m_error.clear();
    // Absolute, so the area files found under it are named relative to it.
    const QDir dir(QDir(directory).absolutePath());
    if (!dir.exists()) {
        m_error = QStringLiteral("%1: the fixture folder does not exist").arg(directory);
        return false;
    }
    // Pairs of a path relative to the folder and an area name, which is empty for files at the
    // top.
    QList<std::pair<QString, QString>> files;
    for (const QString &name :
         dir.entryList({QStringLiteral("*.json")}, QDir::Files | QDir::Readable, QDir::Name)) {
        files.append({name, QString()});
    }
    for (const QString &area : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        const QStringList areaFiles = jsonFilesUnder(dir, area);
        // A folder without fixture files only holds files that entries name.
        if (areaFiles.isEmpty())
            continue;
        // applyTo() walks only the registered areas, so routes from an unknown folder would load
        // and then not be served. Refusing the folder makes a misspelt name show at once.
        if (!DevServiceArea::find(area)) {
            m_error = QStringLiteral("%1: no development service area is registered for this "
                                     "folder")
                          .arg(dir.filePath(area));
            return false;
        }
        for (const QString &file : areaFiles)
            files.append({file, area});
    }
    for (const auto &[file, area] : std::as_const(files)) {
        if (!loadFile(dir.path(), file, area)) {
            // Drops the routes of the files read before the bad one; m_error keeps the cause for
            // the caller.
            m_routes.clear();
            return false;
        }
        m_files.append(file);
    }
    return true;
}

bool DevServiceFixtures::loadFile(const QString &directory,
                                  const QString &relativePath,
                                  const QString &area)
{
    const QString fileName = QDir(directory).filePath(relativePath);
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        m_error = QStringLiteral("%1: %2").arg(fileName, file.errorString());
        return false;
    }
    const QByteArray content = file.readAll();
    Json document;
    try {
        document = Json::parse(content.cbegin(), content.cend());
    } catch (const Json::parse_error &error) {
        m_error =
            QStringLiteral("%1: not valid JSON: %2").arg(fileName, QString::fromUtf8(error.what()));
        return false;
    }
    if (!document.is_array()) {
        m_error = QStringLiteral("%1: must hold a JSON array of routes").arg(fileName);
        return false;
    }
    const DevServiceRouteReader reader(area, QFileInfo(fileName).dir());
    // Collected apart and added only once every entry has been read, so a file with a bad entry
    // adds no routes.
    QList<DevServiceRoute> routes;
    for (qsizetype index = 0; index < qsizetype(document.size()); ++index) {
        const Json &entry = document.at(size_t(index));
        try {
            routes.append(reader.read(entry));
        } catch (const DevServiceRouteReader::Error &error) {
            m_error = QStringLiteral("%1: %2: %3")
                          .arg(fileName, describe(entry, index), QString::fromUtf8(error.what()));
            return false;
        }
    }
    m_routes += routes;
    return true;
}

DevServiceFixtures DevServiceFixtures::area(QStringView name) const
{
    DevServiceFixtures subset;
    for (const DevServiceRoute &route : m_routes) {
        if (route.area == name)
            subset.m_routes.append(route);
    }
    for (const QString &file : m_files) {
        const qsizetype slash = file.indexOf(u'/');
        // For "chat/chat.json" the slash is at 4 and the first four characters give the area
        // "chat". A name without a slash belongs to the top, which the empty name selects.
        if ((slash < 0 && name.isEmpty()) || (slash > 0 && QStringView(file).first(slash) == name))
            subset.m_files.append(file);
    }
    return subset;
}

const DevServiceRoute *DevServiceFixtures::find(QStringView method, QStringView path) const
{
    // Searches from the back so that the latest entry wins. The path is compared as text, so a
    // trailing "*" is not expanded, and the route's match is ignored. The pointer leads into
    // m_routes and holds only while this object lives and is not loaded again.
    const auto found = std::find_if(
        m_routes.crbegin(), m_routes.crend(), [method, path](const DevServiceRoute &r) {
            return r.method == method && r.path == path;
        });
    return found == m_routes.crend() ? nullptr : &*found;
}

void DevServiceFixtures::serve(FakeService &service) const
{
    for (const DevServiceRoute &route : m_routes)
        service.routeSequence(route.method, route.path, route.match, route.responses);
}

void DevServiceFixtures::applyTo(FakeService &service) const
{
    // An area is called even when its subset is empty, so behaviour written in code is registered
    // without fixture files. The call needs this-> because the loop variable hides the method's
    // name.
    for (const DevServiceArea &area : DevServiceArea::all())
        area.registerRoutes(service, this->area(area.name));
    this->area(QString()).serve(service);
}
