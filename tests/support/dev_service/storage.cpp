/*
 * Keeps an artifact store in memory and answers its HTTP routes from it. A JSON seed is expanded
 * once into one OrganisationStore per organisation, with pictures and filler bytes generated and
 * filed under their URL paths. Each request enters through answer(), which takes the mutex, picks
 * the organisation from the x-org-id header and passes on to artifacts() or collections(); the
 * other handlers hang below these and rely on that lock. Artifacts stay as JSON and are edited in
 * place. Uploads end in storeUpload(), which starts a scan that later reads of the artifact finish
 * through advanceScan().
 */
#include "dev_service/storage.h"

#include "dev_service/auth.h"

#include "dev_service_fixtures.h"
#include "fake_service.h"

#include <QBuffer>
#include <QColor>
#include <QCryptographicHash>
#include <QDateTime>
#include <QFont>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QLinearGradient>
#include <QMutex>
#include <QPainter>

#include <algorithm>
#include <optional>

using Json = nlohmann::ordered_json;
using namespace Qt::StringLiterals;

namespace {

// Used when the limit is missing or is not a number; a number out of range is clamped to 1 or
// kMaxLimit instead.
constexpr int kDefaultLimit = 24;
constexpr int kMaxLimit = 100;

// Gives an empty string for a value that is not an object, a missing key and a member of another
// type alike, so callers can chain lookups without checks but cannot tell those cases from a
// stored empty text.
QString text(const Json &json, const char *key)
{
    const auto found = json.is_object() ? json.find(key) : json.end();
    return json.is_object() && found != json.end() && found->is_string()
               ? QString::fromStdString(found->get<std::string>())
               : QString();
}

// A missing or non-boolean member counts as false, so a permission has to be granted explicitly.
bool flag(const Json &json, const char *key)
{
    const auto found = json.is_object() ? json.find(key) : json.end();
    return json.is_object() && found != json.end() && found->is_boolean() && found->get<bool>();
}

// A missing or non-numeric member reads as 0, and a fraction loses its decimals: 12.9 becomes 12.
qint64 number(const Json &json, const char *key)
{
    const auto found = json.is_object() ? json.find(key) : json.end();
    return json.is_object() && found != json.end() && found->is_number() ? found->get<qint64>() : 0;
}

// Encodes a slash too, so the id "a/b" becomes "a%2Fb" and stays one path segment. The same text
// goes into the URLs handed out and the keys of the files map, which must match byte for byte.
std::string segment(const QString &id)
{
    return QUrl::toPercentEncoding(id).toStdString();
}

FakeResponse failure(int status, const QString &code, const QString &message)
{
    return FakeResponse::error(status, code, message);
}

FakeResponse notFound()
{
    return failure(404, u"not_found"_s, u"No such artifact."_s);
}

FakeResponse forbidden()
{
    return failure(403, u"forbidden"_s, u"You cannot manage this artifact."_s);
}

QString nowText()
{
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
}

// The same seed gives the same colour on each start. The first digest byte spreads over the hue
// circle, so 0 gives 0, 128 gives 180 and 255 gives 359; the second puts the saturation between
// 120 and 219.
QColor colourOf(const QString &seed)
{
    const QByteArray digest = QCryptographicHash::hash(seed.toUtf8(), QCryptographicHash::Sha256);
    return QColor::fromHsv(quint8(digest[0]) * 359 / 255, 120 + quint8(digest[1]) % 100, 200);
}

QByteArray png(const QImage &image)
{
    // The buffer writes straight into this array. For PNG the quality number sets how hard Qt
    // compresses and loses no detail.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Light compression: the store draws every picture when it starts.
    image.save(&buffer, "PNG", 70);
    return bytes;
}

// A picture of the given size: a gradient in the title's colour and the title written on it.
QByteArray drawPicture(const QString &title, const QString &caption, int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    const QColor colour = colourOf(title);
    QLinearGradient gradient(0, 0, width, height);
    gradient.setColorAt(0, colour.lighter(130));
    gradient.setColorAt(1, colour.darker(160));
    painter.fillRect(image.rect(), gradient);
    // Text needs the fonts of a GUI application; a core-only host gets the gradient alone.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()) == nullptr) {
        painter.end();
        return png(image);
    }
    painter.setPen(Qt::white);
    QFont font = painter.font();
    // Scales with the shorter side: 640 by 480 gives 40 pixels and 240 by 180 gives 15, with 10 as
    // the floor for tiny pictures.
    font.setPixelSize(std::max(10, std::min(width, height) / 12));
    painter.setFont(font);
    const QRect area = image.rect().adjusted(width / 16, height / 16, -width / 16, -height / 16);
    painter.drawText(area, Qt::AlignCenter | Qt::TextWordWrap, title + u'\n' + caption);
    painter.end();
    return png(image);
}

// Bytes that look like nothing in particular, the same on every start.
QByteArray binaryBytes(const QString &seed, qint64 size)
{
    QByteArray bytes;
    QByteArray block = seed.toUtf8();
    while (bytes.size() < size) {
        block = QCryptographicHash::hash(block, QCryptographicHash::Sha256);
        bytes += block;
    }
    return bytes.left(size);
}

// The size of the picture of an image or video artifact, kept small.
QSize pictureSize(const Json &artifact, int longSide)
{
    const Json dimensions = artifact.value("previewDimensions", Json::object());
    qint64 width = number(dimensions, "width");
    qint64 height = number(dimensions, "height");
    // Without usable dimensions a video counts as 16 by 9 and the rest as 4 by 3. At a long side
    // of 640 that gives 640 by 360 and 640 by 480.
    if (width <= 0 || height <= 0) {
        width = text(artifact, "kind") == u"video" ? 16 : 4;
        height = text(artifact, "kind") == u"video" ? 9 : 3;
    }
    const double scale = double(longSide) / double(std::max(width, height));
    // The floor of 8 keeps a very long or narrow shape from shrinking to a side of 0, for which no
    // image could be made.
    return {std::max(8, int(width * scale)), std::max(8, int(height * scale))};
}

// Filled by position in several places, so the order of the two members matters.
struct Content
{
    QByteArray bytes;
    QByteArray type;
};

// Keys of the seed that describe the store, never sent as part of an artifact.
const std::vector<std::string> kStoreOnlyKeys = {"versions", "entries", "sharing", "preview"};

} // namespace

// An upload in parts the store is receiving.
struct UploadSession
{
    // Name and type are held back until completion, when storeUpload() needs them.
    QString filename;
    QString mimeType;
    QString title;
    // Empty when the upload is to become a new artifact.
    QString replaceArtifactId;
    // The size announced at the start. The parts may not exceed it, and completion demands exactly
    // this many bytes.
    qint64 bytes = 0;
    // Counts from 1, so a part sent without a readable number, which parses as 0, does not match.
    int nextPart = 1;
    QByteArray received;
};

// One organisation's part of the store.
struct OrganisationStore
{
    // These defaults are what an organisation absent from the seed starts with; build() replaces
    // those the seed names.
    Json capabilities = {{"upload", true}, {"share", true}};
    Json migration = {{"state", "ready"}};
    // A limitBytes that is not a number makes the plan unlimited in usage(); the default is 1024 *
    // 1024 * 1024 bytes.
    Json plan = {{"name", "Free"}, {"key", "free"}, {"limitBytes", 1073741824}};
    QList<Json> artifacts;
    QList<Json> collections;
    // What the upload list shows. An entry made for a session has the session's id, and its
    // artifactId later ties it to the scan.
    QList<Json> uploads;
    // By artifact id, as are entries and sharing. New versions are appended, so the numbering
    // follows the order in the list.
    QHash<QString, QList<Json>> versions;
    QHash<QString, QList<Json>> entries;
    QHash<QString, Json> sharing;
    // By session id, and just while parts are coming in; completing or cancelling takes the
    // session out.
    QHash<QString, UploadSession> sessions;
    // Artifacts whose new version is being scanned, and the reads left until it ends.
    QHash<QString, int> scans;
    // By path: the content of artifacts, versions and entries, and the thumbnails.
    QHash<QString, Content> files;
};

class StorageDevStore::Private
{
public:
    // Taken once in answer() and held for the whole request. QMutex is not recursive by default,
    // so a handler that locked it again would hang.
    QMutex mutex;
    // Has no trailing slash, because url() appends paths that begin with one.
    QString base;
    QHash<QString, OrganisationStore> organisations;
    // One counter for all organisations and prefixes, so no number is given out twice: a first
    // upload yields uploaded-1 and then ver-2.
    int nextId = 1;

    OrganisationStore build(const Json &seed);
    // Takes the artifact by value because it rewrites it from seed form into the form sent to
    // clients.
    void addArtifact(OrganisationStore &store, Json artifact);
    OrganisationStore &organisation(const QString &orgId);

    FakeResponse answer(const RecordedRequest &request);
    FakeResponse
    artifacts(OrganisationStore &store, const RecordedRequest &request, const QStringList &path);
    FakeResponse
    collections(OrganisationStore &store, const RecordedRequest &request, const QStringList &path);
    FakeResponse listing(OrganisationStore &store, const RecordedRequest &request);
    FakeResponse sharing(OrganisationStore &store,
                         const RecordedRequest &request,
                         const QString &artifactId,
                         const QStringList &rest);
    FakeResponse usage(const OrganisationStore &store) const;
    FakeResponse
    uploads(OrganisationStore &store, const RecordedRequest &request, const QStringList &path);
    // Stores an upload as a new artifact or as the new version of replaceId; the answer of
    // the upload or of the session's completion.
    Json storeUpload(OrganisationStore &store,
                     const QString &filename,
                     const QString &mimeType,
                     const QByteArray &bytes,
                     const QString &replaceId);
    // A read of an artifact moves its scan on.
    void advanceScan(OrganisationStore &store, Json &artifact);
    // The point where artifacts leave the store. It can pass them on unchanged because
    // addArtifact() has already removed the store-only keys.
    Json artifactAnswer(const Json &artifact) const;
    Json collectionAnswer(const OrganisationStore &store, const Json &collection) const;
    // Changes the counter, so the mutex has to be held.
    QString makeId(const QString &prefix) { return prefix + u'-' + QString::number(nextId++); }
    std::string url(const std::string &path) const { return base.toStdString() + path; }
};

namespace {

// Points into the list itself so that callers can edit in place. The pointer is good only until
// the list grows, shrinks or is copied and detached; null means that no entry has the id.
Json *findById(QList<Json> &list, const QString &id)
{
    const auto found = std::find_if(
        list.begin(), list.end(), [&id](const Json &entry) { return text(entry, "id") == id; });
    return found == list.end() ? nullptr : &*found;
}

Json listOf(const QList<Json> &entries)
{
    // Starting from an array makes an empty list go out as [] and not as null.
    Json list = Json::array();
    for (const Json &entry : entries)
        list.push_back(entry);
    return list;
}

// The listing's view rules: life cycle, then the view's own condition.
bool inView(const Json &artifact, const QString &view)
{
    // An artifact without a state counts as active.
    const QString lifecycle =
        text(artifact, "lifecycleState").isEmpty() ? u"active"_s : text(artifact, "lifecycleState");
    // The archived and deleted views show just their own state; the other views demand an active
    // artifact, so a favourite in the trash is not listed under favourites.
    const QString wanted = view == u"archived"  ? u"archived"_s
                           : view == u"deleted" ? u"deleted"_s
                                                : u"active"_s;
    if (lifecycle != wanted)
        return false;
    const QString holding = text(artifact.value("permissions", Json::object()), "source");
    const Json source = artifact.value("source", Json());
    const QString category = source.is_object() ? text(source, "category") : QString();
    if (view == u"favorites")
        return flag(artifact.value("userState", Json::object()), "favorited");
    if (view == u"mine")
        return holding == u"owner";
    if (view == u"organization")
        return holding == u"tenant" || holding == u"resource";
    if (view == u"shared")
        return holding == u"grant";
    if (view == u"uploads")
        return source.is_object() && category == u"upload";
    // Needs a known category other than upload and other, so an artifact without a source is left
    // out.
    if (view == u"workspace")
        return source.is_object() && category != u"upload" && category != u"other" &&
               !category.isEmpty();
    // Reached by the views that ask for no more than the life cycle: all, archived and deleted.
    return true;
}

// Expects the query in lower case, as listing() prepares it, since just the artifact's side is
// lowered here. A hit in the title, the description or one tag is enough, and an empty query
// matches everything.
bool matchesQuery(const Json &artifact, const QString &query)
{
    if (query.isEmpty())
        return true;
    if (text(artifact, "title").toLower().contains(query) ||
        text(artifact, "description").toLower().contains(query))
        return true;
    for (const Json &tag : artifact.value("tags", Json::array())) {
        if (tag.is_string() &&
            QString::fromStdString(tag.get<std::string>()).toLower().contains(query))
            return true;
    }
    return false;
}

// An empty collection id means that no collection was asked for, so it lets the artifact through.
bool inCollection(const Json &artifact, const QString &collectionId)
{
    if (collectionId.isEmpty())
        return true;
    for (const Json &id : artifact.value("collectionIds", Json::array())) {
        if (id.is_string() && QString::fromStdString(id.get<std::string>()) == collectionId)
            return true;
    }
    return false;
}

// -1, 0 or 1 by the sort field; ties are broken by id, so every order is total.
int compareBy(const QString &field, const Json &a, const Json &b)
{
    // Built from less-than alone, so it serves texts and numbers alike and cannot overflow as a
    // subtraction could.
    const auto sign = [](auto left, auto right) {
        return left < right ? -1 : right < left ? 1 : 0;
    };
    int order = 0;
    if (field == u"name") {
        order = sign(text(a, "title").toLower(), text(b, "title").toLower());
    } else if (field == u"type") {
        order = sign(text(a, "kind"), text(b, "kind"));
    } else if (field == u"size") {
        order = sign(number(a.value("version", Json::object()), "bytes"),
                     number(b.value("version", Json::object()), "bytes"));
    } else if (field == u"source") {
        order = sign(text(a.value("source", Json::object()), "category"),
                     text(b.value("source", Json::object()), "category"));
    } else {
        order = sign(
            QDateTime::fromString(text(a, "updatedAt"), Qt::ISODateWithMs).toMSecsSinceEpoch(),
            QDateTime::fromString(text(b, "updatedAt"), Qt::ISODateWithMs).toMSecsSinceEpoch());
    }
    return order != 0 ? order : sign(text(a, "id"), text(b, "id"));
}

// The URL-safe alphabet without padding lets the cursor go into a query string with no further
// encoding.
QString cursorFor(qsizetype offset)
{
    return QString::fromLatin1(
        QByteArray("offset:" + QByteArray::number(offset))
            .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// Undoes cursorFor(). A text without the prefix, with something other than digits behind it or
// with a negative number gives nullopt, which listing() turns into a 400.
std::optional<qsizetype> offsetOf(const QString &cursor)
{
    const QByteArray decoded = QByteArray::fromBase64(
        cursor.toLatin1(), QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    if (!decoded.startsWith("offset:"))
        return std::nullopt;
    bool ok = false;
    // Seven is the length of "offset:".
    const qsizetype offset = decoded.mid(7).toLongLong(&ok);
    return ok && offset >= 0 ? std::optional<qsizetype>(offset) : std::nullopt;
}

// The path's segments after the first two ("api", "artifacts"), percent-decoded one by one, so
// an id holding "/" stays one segment.
QStringList segmentsOf(const RecordedRequest &request)
{
    QByteArray target = request.target;
    // The query goes first, or "content?download=1" would be taken for the last segment.
    const qsizetype query = target.indexOf('?');
    if (query >= 0)
        target.truncate(query);
    QStringList segments;
    for (const QByteArray &part : target.split('/')) {
        // Skipping empty parts makes a trailing or doubled slash harmless:
        // "/api/artifacts/a%2Fb//content" gives "a/b" and "content".
        if (!part.isEmpty())
            segments.append(QUrl::fromPercentEncoding(part));
    }
    return segments.mid(2);
}

} // namespace

// Starts from the defaults of OrganisationStore and overrides just what the seed contains, so a
// seed may be as small as an empty object.
OrganisationStore StorageDevStore::Private::build(const Json &seed)
{
    OrganisationStore store;
    if (seed.contains("capabilities"))
        store.capabilities = seed.at("capabilities");
    if (seed.contains("migration"))
        store.migration = seed.at("migration");
    if (seed.contains("plan"))
        store.plan = seed.at("plan");
    for (const Json &collection : seed.value("collections", Json::array()))
        store.collections.append(collection);
    for (const Json &upload : seed.value("uploads", Json::array()))
        store.uploads.append(upload);
    // Artifacts need expanding into files, versions, entries and shares, whereas collections and
    // uploads above are stored as they come.
    for (const Json &artifact : seed.value("artifacts", Json::array()))
        addArtifact(store, artifact);
    return store;
}

void StorageDevStore::Private::addArtifact(OrganisationStore &store, Json artifact)
{
    const QString id = text(artifact, "id");
    // The encoded id makes this prefix equal to the path a client requests; the file lookup in
    // artifacts() compares undecoded paths.
    const std::string root = "/api/artifacts/" + segment(id);
    const QString kind = text(artifact, "kind");
    const QString title = text(artifact, "title");
    Json version = artifact.value("version", Json());
    const QString mimeType = version.is_object() ? text(version, "mimeType") : QString();
    const bool picture = kind == u"image" || kind == u"video";

    // The content: images drawn, texts written, the rest filler bytes of a plausible size.
    Content content;
    if (kind == u"image" || mimeType == u"image/png") {
        const QSize size = pictureSize(artifact, 640);
        content = {drawPicture(title, kind, size.width(), size.height()), "image/png"};
    } else if (mimeType.startsWith(u"text/") || kind == u"document" || kind == u"code") {
        const QString body = u"# "_s + title + u"\n\n"_s + text(artifact, "description") + u'\n';
        content = {body.toUtf8(), mimeType.isEmpty() ? "text/plain" : mimeType.toUtf8()};
    } else {
        content = {binaryBytes(id, 4096),
                   mimeType.isEmpty() ? "application/octet-stream" : mimeType.toUtf8()};
    }

    // A missing contentUrl means content is to be served; an explicit null in the seed means the
    // artifact has none. The bytes above are made either way, as sizes and seeded versions draw on
    // them.
    const bool hasContent =
        !(artifact.contains("contentUrl") && artifact.at("contentUrl").is_null());
    if (hasContent) {
        store.files.insert(QString::fromStdString(root + "/content"), content);
        artifact["contentUrl"] = url(root + "/content");
    } else {
        artifact.erase("contentUrl");
    }
    // A size given by the seed wins over that of the generated bytes, so a listing can show a
    // large file without one being held in memory.
    if (version.is_object() && !version.contains("bytes"))
        version["bytes"] = content.bytes.size();
    if (version.is_object())
        artifact["version"] = version;

    // Thumbnails of pictures (and of documents asked to have one), unless the seed names its
    // own preview address.
    if ((picture || flag(artifact, "preview")) && !artifact.contains("previewUrl")) {
        const QSize size = pictureSize(artifact, 240);
        store.files.insert(
            QString::fromStdString(root + "/thumbnail"),
            {drawPicture(title, u"preview"_s, size.width(), size.height()), "image/png"});
        artifact["previewUrl"] = url(root + "/thumbnail");
        // Both addresses lead to the same stored picture, since the query is cut off before the
        // file is looked up.
        artifact["previewUrls"] = {{"list", url(root + "/thumbnail?size=list")},
                                   {"card", url(root + "/thumbnail?size=card")}};
    }
    // Must follow the content step, which has just set the address that is copied here.
    if (kind == u"video" && hasContent)
        artifact["playbackUrl"] = artifact["contentUrl"];

    // Versions: the seed's list, or the current version alone.
    QList<Json> versions;
    const Json seededVersions = artifact.value("versions", Json::array());
    for (const Json &seeded : seededVersions) {
        Json entry = seeded;
        const QString versionId = text(entry, "id");
        const std::string path = root + "/versions/" + segment(versionId) + "/content";
        // A version with its own text serves that; one without shares the artifact's bytes.
        const QByteArray bytes =
            entry.contains("text")
                ? QString::fromStdString(entry.at("text").get<std::string>()).toUtf8()
                : content.bytes;
        store.files.insert(QString::fromStdString(path), {bytes, content.type});
        // The text is input for the store, and clients are to fetch it through contentUrl instead.
        entry.erase("text");
        entry["bytes"] = bytes.size();
        entry["mimeType"] = mimeType.toStdString();
        // The version whose id equals that of the artifact's version is the current one.
        entry["current"] = version.is_object() && text(version, "id") == versionId;
        entry["contentUrl"] = url(path);
        versions.append(entry);
    }
    // With no list in the seed, the current version becomes number 1, dated by the artifact's
    // creation. An artifact without a version object keeps an empty list.
    if (versions.isEmpty() && version.is_object()) {
        Json entry = version;
        entry["number"] = 1;
        entry["createdAt"] = artifact.value("createdAt", Json());
        entry["finalizedAt"] = artifact.value("createdAt", Json());
        entry["current"] = true;
        if (hasContent)
            entry["contentUrl"] = artifact["contentUrl"];
        versions.append(entry);
    }
    store.versions.insert(id, versions);

    // Entries of a code project or a dataset.
    QList<Json> entries;
    for (const Json &seeded : artifact.value("entries", Json::array())) {
        Json entry = seeded;
        const QString entryId = text(entry, "id");
        QByteArray bytes;
        // Three sources in order of precedence: literal text, a drawn picture, then filler of the
        // requested length. With none of them the length reads as 0 and the entry is empty.
        if (entry.contains("text"))
            bytes = QString::fromStdString(entry.at("text").get<std::string>()).toUtf8();
        else if (flag(entry, "draw"))
            bytes = drawPicture(text(entry, "filename"), title, 320, 240);
        else
            bytes = binaryBytes(id + entryId, number(entry, "binaryBytes"));
        // These keys told how to make the bytes and mean nothing to a client.
        for (const char *key : {"text", "draw", "binaryBytes"})
            entry.erase(key);
        entry["bytes"] = bytes.size();
        // As with artifacts, an explicit null marks an entry that has a size but cannot be
        // fetched.
        if (!(entry.contains("contentUrl") && entry.at("contentUrl").is_null())) {
            const std::string path = root + "/entries/" + segment(entryId) + "/content";
            store.files.insert(QString::fromStdString(path),
                               {bytes, text(entry, "mimeType").toUtf8()});
            entry["contentUrl"] = url(path);
        } else {
            entry.erase("contentUrl");
        }
        entries.append(entry);
    }
    store.entries.insert(id, entries);

    // The default has all three lists, so reading shares of an unseeded artifact gives empty
    // arrays.
    store.sharing.insert(id,
                         artifact.value("sharing",
                                        Json{{"grants", Json::array()},
                                             {"invitations", Json::array()},
                                             {"links", Json::array()}}));
    // Has to come last, because the steps above still read versions, entries, sharing and preview
    // from the artifact.
    for (const std::string &key : kStoreOnlyKeys)
        artifact.erase(key);
    store.artifacts.append(artifact);
}

// An organisation seen for the first time gets an empty store with the default plan, so no id
// leads to a 404. A later insertion into the hash may invalidate the reference, which is why
// answer() fetches it once per request and passes it down.
OrganisationStore &StorageDevStore::Private::organisation(const QString &orgId)
{
    auto found = organisations.find(orgId);
    if (found == organisations.end())
        found = organisations.insert(orgId, OrganisationStore());
    return *found;
}

StorageDevStore::StorageDevStore(const Json &seed, const QUrl &baseUrl)
    : m_d(std::make_unique<Private>())
{
    m_d->base = baseUrl.toString(QUrl::StripTrailingSlash);
    // Held in a local because the iterators below point into it.
    const Json organisations = seed.value("organizations", Json::object());
    for (auto it = organisations.begin(); it != organisations.end(); ++it) {
        // The seed need not know the demo user's id: its "personal" key is stored under
        // "personal-" followed by that id, which is what requests then have to send.
        const QString orgId = it.key() == "personal" ? u"personal-"_s + DevServiceDemo::kUserId
                                                     : QString::fromStdString(it.key());
        m_d->organisations.insert(orgId, m_d->build(it.value()));
    }
}

// Defined here, where Private is complete, because the unique_ptr must be able to delete it.
StorageDevStore::~StorageDevStore() = default;

// Reads the seed from the body of the first response of a fixture route. The result is null when
// the route is missing and a discarded value when its JSON is broken; both fail the is_object()
// test of the caller.
Json StorageDevStore::seedOf(const DevServiceFixtures &fixtures)
{
    const DevServiceRoute *route = fixtures.find(u"GET", u"/api/dev/storage/seed");
    if (route == nullptr || route->responses.isEmpty())
        return Json();
    const QByteArray &body = route->responses.constFirst().body;
    return Json::parse(body.cbegin(), body.cend(), nullptr, false);
}

std::shared_ptr<StorageDevStore> StorageDevStore::installOn(FakeService &service, const Json &seed)
{
    // The base address is read once here, so URLs in answers carry the address the service has at
    // this moment.
    const auto store = std::make_shared<StorageDevStore>(seed, service.baseUrl());
    // The handler shares ownership, so the store lives as long as a registered copy of the
    // handler, even if the caller drops the returned pointer.
    const FakeService::Handler handler = [store](const RecordedRequest &request) {
        return store->m_d->answer(request);
    };
    // Five methods by four patterns make twenty registrations of one handler; answer() sorts the
    // requests out itself, so unknown combinations get the store's own 404.
    for (const char *method : {"GET", "POST", "PUT", "PATCH", "DELETE"}) {
        for (const char *path : {"/api/artifacts",
                                 "/api/artifacts/*",
                                 "/api/artifact-collections",
                                 "/api/artifact-collections/*"})
            service.route(method, path, handler);
    }
    return store;
}

void registerStorageDevService(FakeService &service, const DevServiceFixtures &fixtures)
{
    const Json seed = StorageDevStore::seedOf(fixtures);
    // Without a usable seed the store starts empty and organisations come into being on request.
    StorageDevStore::installOn(service, seed.is_object() ? seed : Json::object());
}

// The entry to the store. The lock comes before organisation(), which may insert into the shared
// hash, and is held until the response is built, so requests to one store run one after another.
FakeResponse StorageDevStore::Private::answer(const RecordedRequest &request)
{
    const QMutexLocker lock(&mutex);
    const QString orgId = QString::fromUtf8(request.header("x-org-id"));
    if (orgId.isEmpty())
        return failure(400, u"organization_required"_s, u"No organisation was named."_s);
    OrganisationStore &store = organisation(orgId);
    QByteArray target = request.target;
    // The two prefixes part after "artifact", with "-" against "s", so neither can be mistaken for
    // the other.
    if (target.startsWith("/api/artifact-collections"))
        return collections(store, request, segmentsOf(request));
    return artifacts(store, request, segmentsOf(request));
}

Json StorageDevStore::Private::artifactAnswer(const Json &artifact) const
{
    return artifact;
}

// Counts the members afresh for each answer, so no stored number has to follow changes to
// artifacts. Those in the trash are left out, while archived ones count.
Json StorageDevStore::Private::collectionAnswer(const OrganisationStore &store,
                                                const Json &collection) const
{
    Json answer = collection;
    const QString id = text(collection, "id");
    answer["artifactCount"] = std::count_if(
        store.artifacts.cbegin(), store.artifacts.cend(), [&id](const Json &artifact) {
            return text(artifact, "lifecycleState") != u"deleted" && inCollection(artifact, id);
        });
    if (!answer.contains("description"))
        answer["description"] = "";
    return answer;
}

// Checks the parameters, filters by view, collection and query, sorts the matches and then cuts
// out one page. An unknown view, sort or cursor is a 400, whereas a bad limit or direction falls
// back silently.
FakeResponse StorageDevStore::Private::listing(OrganisationStore &store,
                                               const RecordedRequest &request)
{
    const QString view = request.hasQueryItem(u"view") ? request.queryValue(u"view") : u"all"_s;
    static const QStringList kViews = {u"all"_s,
                                       u"mine"_s,
                                       u"organization"_s,
                                       u"shared"_s,
                                       u"uploads"_s,
                                       u"workspace"_s,
                                       u"favorites"_s,
                                       u"archived"_s,
                                       u"deleted"_s};
    if (!kViews.contains(view))
        return failure(400, u"invalid_view"_s, u"Unknown view."_s);
    const QString sort = request.hasQueryItem(u"sort") ? request.queryValue(u"sort") : u"updated"_s;
    static const QStringList kSorts = {u"updated"_s, u"name"_s, u"type"_s, u"size"_s, u"source"_s};
    if (!kSorts.contains(sort))
        return failure(400, u"invalid_sort"_s, u"Unknown sort field."_s);
    // Anything but "asc", including no direction at all, sorts in descending order, so the newest
    // come first by default.
    const bool ascending = request.queryValue(u"direction") == u"asc";
    bool limitOk = false;
    int limit = request.queryValue(u"limit").toInt(&limitOk);
    // A limit of 500 becomes 100, 0 becomes 1, and "abc" gives the default of 24.
    limit = limitOk ? std::clamp(limit, 1, kMaxLimit) : kDefaultLimit;
    const QString query = request.queryValue(u"q").trimmed().toLower();
    const QString collectionId = request.queryValue(u"collectionId");
    qsizetype offset = 0;
    // The cursor holds a position and nothing else, so the client has to repeat the view, sort and
    // filters it started with.
    if (request.hasQueryItem(u"cursor")) {
        const std::optional<qsizetype> decoded = offsetOf(request.queryValue(u"cursor"));
        if (!decoded)
            return failure(400, u"invalid_cursor"_s, u"The cursor is not valid."_s);
        offset = *decoded;
    }

    QList<Json> matching;
    for (const Json &artifact : std::as_const(store.artifacts)) {
        if (inView(artifact, view) && inCollection(artifact, collectionId) &&
            matchesQuery(artifact, query))
            matching.append(artifact);
    }
    // Both branches are strict comparisons, as std::sort requires. Because compareBy() settles
    // ties by id, equal titles keep their places from one page request to the next.
    std::sort(matching.begin(), matching.end(), [&sort, ascending](const Json &a, const Json &b) {
        const int order = compareBy(sort, a, b);
        return ascending ? order < 0 : order > 0;
    });

    Json page = Json::array();
    // An offset past the end simply gives an empty page.
    for (qsizetype index = offset; index < matching.size() && index < offset + limit; ++index)
        page.push_back(artifactAnswer(matching.at(index)));
    Json answer = {{"artifacts", page}};
    // With 30 matches and a limit of 24 the first page points on to offset 24; the second holds 6,
    // and as 24 + 24 is not below 30 its cursor is null, which ends the paging.
    answer["nextCursor"] =
        offset + limit < matching.size() ? Json(cursorFor(offset + limit).toStdString()) : Json();
    answer["capabilities"] = store.capabilities;
    answer["migration"] = store.migration;
    return FakeResponse::json(answer);
}

// Adds up the current version of every artifact, including those archived or in the trash; older
// versions are not counted.
FakeResponse StorageDevStore::Private::usage(const OrganisationStore &store) const
{
    qint64 used = 0;
    for (const Json &artifact : store.artifacts)
        used += number(artifact.value("version", Json::object()), "bytes");
    const Json limit = store.plan.value("limitBytes", Json());
    Json usage = {{"usedBytes", used}};
    // With a limit of 1000 and 250 used, 750 are available and the percentage is 25. With 1200
    // used, available stops at 0, the percentage is 120 and overLimit is true. A limit of 0
    // reports 0 percent rather than dividing by it.
    if (limit.is_number()) {
        const qint64 limitBytes = limit.get<qint64>();
        usage["limitBytes"] = limitBytes;
        usage["availableBytes"] = std::max<qint64>(0, limitBytes - used);
        usage["percentage"] = limitBytes > 0 ? double(used) * 100.0 / double(limitBytes) : 0.0;
        usage["unlimited"] = false;
        usage["overLimit"] = used > limitBytes;
    } else {
        // An unlimited plan sends nulls here, so the keys are present whichever kind of plan it
        // is.
        usage["limitBytes"] = nullptr;
        usage["availableBytes"] = nullptr;
        usage["percentage"] = nullptr;
        usage["unlimited"] = true;
        usage["overLimit"] = false;
    }
    usage["plan"] = {{"name", store.plan.value("name", Json(""))},
                     {"key", store.plan.value("key", Json(""))},
                     {"hardLimit", limit.is_number()}};
    return FakeResponse::json({{"usage", usage}});
}

// Routes by the segments after /api/artifacts. Fixed names are tried before ids, then the artifact
// is looked up, and what follows the id selects the action; whatever fits nowhere is a 404.
FakeResponse StorageDevStore::Private::artifacts(OrganisationStore &store,
                                                 const RecordedRequest &request,
                                                 const QStringList &path)
{
    const QString &method = request.method;
    if (path.isEmpty())
        return method == u"GET" ? listing(store, request) : notFound();
    const QString first = path.at(0);
    if (path.size() == 1 && first == u"storage-usage" && method == u"GET")
        return usage(store);
    if (first == u"uploads" || first == u"upload-sessions")
        return uploads(store, request, path);
    if (path.size() == 1 && first == u"trash" && method == u"DELETE") {
        // Remembered first, as the number purged is the difference in size.
        const qsizetype before = store.artifacts.size();
        store.artifacts.removeIf(
            [](const Json &artifact) { return text(artifact, "lifecycleState") == u"deleted"; });
        return FakeResponse::json({{"purged", before - store.artifacts.size()}});
    }

    // Points into store.artifacts, so it must not be used once something has been added to or
    // removed from that list.
    Json *artifact = findById(store.artifacts, first);
    if (artifact == nullptr)
        return notFound();
    // Missing permissions count as no right to manage.
    const bool manage = flag(artifact->value("permissions", Json::object()), "manage");
    const QStringList rest = path.mid(1);
    const QString tail = rest.join(u'/');
    const auto touch = [artifact] {
        (*artifact)["updatedAt"] = nowText().toStdString();
    };

    if (rest.isEmpty()) {
        if (method == u"GET") {
            // Comes before the answer, so the read that completes a scan already shows its result.
            advanceScan(store, *artifact);
            return FakeResponse::json({{"artifact", artifactAnswer(*artifact)}});
        }
        if (!manage)
            return forbidden();
        if (method == u"DELETE") {
            // The first delete moves to the trash; deleting from the trash purges.
            if (text(*artifact, "lifecycleState") == u"deleted") {
                // Leaves the artifact pointer invalid, which is why touch() is called in the other
                // branch alone.
                store.artifacts.removeIf(
                    [&first](const Json &entry) { return text(entry, "id") == first; });
            } else {
                (*artifact)["lifecycleState"] = "deleted";
                touch();
            }
            return FakeResponse::json({{"ok", true}});
        }
        if (method == u"PATCH") {
            // A partial update: keys that are absent leave their fields alone, and tags that are
            // not an array are ignored.
            const Json body = request.json();
            if (!body.is_object())
                return failure(400, u"invalid_body"_s, u"Expected a JSON object."_s);
            if (body.contains("lifecycleState")) {
                const QString state = text(body, "lifecycleState");
                if (state != u"active" && state != u"archived" && state != u"deleted")
                    return failure(400, u"invalid_lifecycle_state"_s, u"Unknown state."_s);
                (*artifact)["lifecycleState"] = state.toStdString();
            }
            if (body.contains("title")) {
                // A title of blanks is refused, and so is a null or a number, which text() reads
                // as empty.
                if (text(body, "title").trimmed().isEmpty())
                    return failure(400, u"title_required"_s, u"A title is required."_s);
                (*artifact)["title"] = body.at("title");
            }
            if (body.contains("description"))
                (*artifact)["description"] = body.at("description");
            if (body.contains("tags") && body.at("tags").is_array())
                (*artifact)["tags"] = body.at("tags");
            // Any value other than "tenant" narrows the scope to the owner.
            if (body.contains("accessScope"))
                (*artifact)["accessScope"] =
                    text(body, "accessScope") == u"tenant" ? "tenant" : "owner";
            touch();
            return FakeResponse::json({{"artifact", artifactAnswer(*artifact)}});
        }
        return notFound();
    }

    // Brings back an artifact from the trash or the archive alike, as it just sets the state to
    // active.
    if (tail == u"restore" && method == u"POST") {
        if (!manage)
            return forbidden();
        (*artifact)["lifecycleState"] = "active";
        touch();
        return FakeResponse::json({{"artifact", artifactAnswer(*artifact)}});
    }
    // Needs no right to manage and leaves updatedAt alone, so marking a favourite does not move
    // the artifact in the updated order. A missing flag clears the mark.
    if (tail == u"state" && method == u"PUT") {
        const Json body = request.json();
        Json state = artifact->value("userState", Json::object());
        state["favorited"] = flag(body, "favorited");
        (*artifact)["userState"] = state;
        return FakeResponse::json({{"state", state}});
    }
    if (tail == u"versions" && method == u"GET")
        return FakeResponse::json({{"versions", listOf(store.versions.value(first))}});
    if (tail == u"entries" && method == u"GET")
        return FakeResponse::json({{"entries", listOf(store.entries.value(first))}});
    // Four shapes of path lead to stored bytes: the content, the thumbnail, and the content of one
    // version or one entry.
    if (method == u"GET" &&
        (tail == u"content" || tail == u"thumbnail" ||
         (rest.size() == 3 && (rest[0] == u"versions" || rest[0] == u"entries") &&
          rest[2] == u"content"))) {
        // Taken from the raw target because the files are keyed by encoded path. The decoded
        // segments would miss an id that holds a slash.
        QByteArray filePath = request.target;
        const qsizetype query = filePath.indexOf('?');
        if (query >= 0)
            filePath.truncate(query);
        const auto file = store.files.constFind(QString::fromUtf8(filePath));
        if (file == store.files.cend())
            return notFound();
        FakeResponse response = FakeResponse::bytes(file->bytes, file->type).withByteRanges();
        // Asks the browser to save the file instead of showing it.
        if (request.queryValue(u"download") == u"1")
            response = response.withHeader("Content-Disposition", "attachment");
        return response;
    }
    if (rest.at(0) == u"grants" || rest.at(0) == u"invitations" || rest.at(0) == u"share-links")
        return sharing(store, request, first, rest);
    return notFound();
}

// Handles grants, invitations and share links of one artifact, whose id the caller has already
// found. Reading grants returns the invitations with them; creating returns extra fields that are
// not stored, and deleting marks a share as revoked.
FakeResponse StorageDevStore::Private::sharing(OrganisationStore &store,
                                               const RecordedRequest &request,
                                               const QString &artifactId,
                                               const QStringList &rest)
{
    // A reference, so the changes below land in the store. A list missing from the seed is no
    // obstacle, since push_back() turns a null member into an array.
    Json &shares = store.sharing[artifactId];
    const QString &method = request.method;
    const QString kind = rest.at(0);
    if (rest.size() == 1 && method == u"GET") {
        if (kind == u"grants")
            return FakeResponse::json(
                {{"grants", shares.value("grants", Json::array())},
                 {"invitations", shares.value("invitations", Json::array())}});
        if (kind == u"share-links")
            return FakeResponse::json({{"links", shares.value("links", Json::array())}});
    }
    const Json body = request.json();
    if (rest.size() == 1 && method == u"POST" && kind == u"grants") {
        const QString email = text(body, "email").trimmed();
        if (!email.contains(u'@'))
            return failure(400, u"invalid_email"_s, u"Enter a valid e-mail address."_s);
        // Any scope but "tenant" means a single user.
        const std::string scope = text(body, "scope") == u"tenant" ? "tenant" : "user";
        // People of the demo's own domain get access at once; anyone else an invitation.
        if (email.endsWith(u"@kestrin.dev", Qt::CaseInsensitive)) {
            const QString id = makeId(u"grant"_s);
            Json grant = {{"id", id.toStdString()},
                          {"scope", scope},
                          {"recipientEmail", email.toStdString()},
                          {"recipientName", email.section(u'@', 0, 0).toStdString()},
                          {"status", "accepted"},
                          {"expiresAt", body.value("expiresAt", Json())}};
            shares["grants"].push_back(grant);
            // Set after the grant has been stored, so it appears in this answer and not in later
            // listings.
            grant["direct"] = true;
            return FakeResponse::json({{"grant", grant}}, 201);
        }
        const QString id = makeId(u"inv"_s);
        Json invitation = {{"id", id.toStdString()},
                           {"email", email.toStdString()},
                           {"scope", scope},
                           {"status", "pending"}};
        shares["invitations"].push_back(invitation);
        // Likewise added to the answer alone; listing the invitations does not give the address
        // again.
        invitation["url"] = url("/share/invitations/" + segment(id));
        return FakeResponse::json({{"invitation", invitation}, {"grant", {{"direct", false}}}},
                                  201);
    }
    if (rest.size() == 1 && method == u"POST" && kind == u"share-links") {
        const QString id = makeId(u"link"_s);
        const bool requirePasscode = flag(body, "requirePasscode");
        QString passcode = text(body, "passcode").trimmed();
        if (requirePasscode && passcode.isEmpty())
            passcode = QString::number(100000 + (nextId * 7919) % 900000);
        Json link = {{"id", id.toStdString()},
                     {"status", "active"},
                     {"max_access_count", body.value("maxAccessCount", Json())},
                     {"access_count", 0},
                     {"expires_at", body.value("expiresAt", Json())},
                     {"passcodeRequired", requirePasscode}};
        // Stored before the address and passcode are added, so these two are shown once, in the
        // answer to the creation; the store keeps just whether a passcode is required.
        shares["links"].push_back(link);
        link["url"] = url("/s/" + segment(id));
        link["passcode"] = requirePasscode ? Json(passcode.toStdString()) : Json();
        return FakeResponse::json({{"link", link}}, 201);
    }
    if (rest.size() == 2 && method == u"DELETE") {
        // The path says share-links where the stored list is called links.
        const char *list = kind == u"grants"        ? "grants"
                           : kind == u"invitations" ? "invitations"
                                                    : "links";
        for (Json &share : shares[list]) {
            if (text(share, "id") == rest.at(1)) {
                // The entry stays in its list with a new status, so a client still sees it, and
                // revoking twice succeeds twice.
                share["status"] = "revoked";
                return FakeResponse::json({{"ok", true}});
            }
        }
    }
    return notFound();
}

// Listing and creating work on the bare path. Everything after them names a collection, which must
// exist and be manageable before the method is looked at, so an unknown id is a 404 and a
// protected one a 403.
FakeResponse StorageDevStore::Private::collections(OrganisationStore &store,
                                                   const RecordedRequest &request,
                                                   const QStringList &path)
{
    const QString &method = request.method;
    if (path.isEmpty() && method == u"GET") {
        Json list = Json::array();
        for (const Json &collection : std::as_const(store.collections))
            list.push_back(collectionAnswer(store, collection));
        return FakeResponse::json({{"collections", list}});
    }
    if (path.isEmpty() && method == u"POST") {
        const Json body = request.json();
        const QString name = text(body, "name").trimmed();
        if (name.isEmpty())
            return failure(400, u"name_required"_s, u"A collection needs a name."_s);
        const Json collection = {
            {"id", makeId(u"col"_s).toStdString()},
            {"name", name.toStdString()},
            {"description", ""},
            {"ownerType", text(body, "ownerType") == u"tenant" ? "tenant" : "user"},
            {"canManage", true}};
        store.collections.append(collection);
        return FakeResponse::json({{"collection", collectionAnswer(store, collection)}}, 201);
    }
    const QString collectionId = path.value(0);
    Json *collection = findById(store.collections, collectionId);
    if (collection == nullptr)
        return failure(404, u"not_found"_s, u"No such collection."_s);
    if (!flag(*collection, "canManage"))
        return failure(403, u"forbidden"_s, u"You cannot manage this collection."_s);
    // Works from the copied id, since the collection pointer is no longer valid after the removal.
    if (path.size() == 1 && method == u"DELETE") {
        store.collections.removeIf(
            [&collectionId](const Json &entry) { return text(entry, "id") == collectionId; });
        // Membership is kept on the artifacts, so the id has to be taken out of each of them or
        // they would refer to a collection that is gone.
        for (Json &artifact : store.artifacts) {
            Json ids = Json::array();
            for (const Json &id : artifact.value("collectionIds", Json::array())) {
                if (!(id.is_string() &&
                      QString::fromStdString(id.get<std::string>()) == collectionId))
                    ids.push_back(id);
            }
            artifact["collectionIds"] = ids;
        }
        return FakeResponse::json({{"ok", true}});
    }
    if (path.size() == 3 && path.at(1) == u"artifacts" &&
        (method == u"PUT" || method == u"DELETE")) {
        Json *artifact = findById(store.artifacts, path.at(2));
        if (artifact == nullptr)
            return notFound();
        // Both methods first drop the id, and PUT then appends it. Putting "a" into ["a", "b"]
        // gives ["b", "a"], so repeating the request does not add it twice.
        Json ids = Json::array();
        for (const Json &id : artifact->value("collectionIds", Json::array())) {
            if (!(id.is_string() && QString::fromStdString(id.get<std::string>()) == collectionId))
                ids.push_back(id);
        }
        if (method == u"PUT")
            ids.push_back(collectionId.toStdString());
        (*artifact)["collectionIds"] = ids;
        return FakeResponse::json({{"ok", true}});
    }
    return notFound();
}

namespace {

// Reads of a new version's artifact until its scan ends, so a poll sees it "pending" first.
constexpr int kScanReads = 3;
// Small parts, so a file of a few megabytes already goes up in several.
constexpr qint64 kPartSize = 1024 * 1024;

// Derives an uploaded file's kind from its MIME type. PDF joins the text types as a document, and
// a type such as application/zip is a plain file.
QString kindOf(const QString &mimeType)
{
    if (mimeType.startsWith(u"image/"))
        return u"image"_s;
    if (mimeType.startsWith(u"video/"))
        return u"video"_s;
    if (mimeType.startsWith(u"audio/"))
        return u"audio"_s;
    if (mimeType.startsWith(u"text/") || mimeType == u"application/pdf")
        return u"document"_s;
    return u"file"_s;
}

} // namespace

// Offers two ways in: a form post to "uploads" that stores the file at once, and
// "upload-sessions", where a client creates a session, posts parts numbered from 1 and then
// completes or cancels it. Both ways end in storeUpload().
FakeResponse StorageDevStore::Private::uploads(OrganisationStore &store,
                                               const RecordedRequest &request,
                                               const QStringList &path)
{
    const QString &method = request.method;
    if (path.at(0) == u"uploads") {
        if (path.size() != 1 || method != u"POST")
            return notFound();
        if (!flag(store.capabilities, "upload"))
            return failure(403, u"upload_forbidden"_s, u"Uploads are turned off here."_s);
        // The form may hold other fields as well; just the one named "file" is stored.
        const auto file = std::find_if(
            request.formParts.cbegin(),
            request.formParts.cend(),
            [](const RecordedRequest::FormPart &part) { return part.name == u"file"; });
        if (file == request.formParts.cend() || file->content.isEmpty())
            return failure(400, u"file_required"_s, u"Choose a file to upload."_s);
        return FakeResponse::json(storeUpload(store,
                                              file->fileName,
                                              QString::fromUtf8(file->contentType),
                                              file->content,
                                              QString()),
                                  201);
    }
    if (path.size() == 1 && method == u"GET")
        return FakeResponse::json({{"uploads", listOf(store.uploads)}});
    if (path.size() == 1 && method == u"POST") {
        const Json body = request.json();
        const QString filename = text(body, "filename").trimmed();
        const qint64 bytes = number(body, "bytes");
        // A size that is missing or not a number reads as 0 and is refused here too.
        if (filename.isEmpty() || bytes <= 0)
            return failure(400, u"invalid_upload"_s, u"An upload needs a name and a size."_s);
        const QString replaceId = text(body, "replaceArtifactId");
        // Checked at the start, so a replacement that cannot be made is refused before any bytes
        // are sent.
        if (!replaceId.isEmpty()) {
            const Json *replaced = findById(store.artifacts, replaceId);
            if (replaced == nullptr)
                return notFound();
            if (!flag(replaced->value("permissions", Json::object()), "manage"))
                return forbidden();
        }
        const QString id = makeId(u"session"_s);
        // The session gathers the bytes and the entry below is what the list shows. They share an
        // id, which lets uploadEntry find the one from the other.
        store.sessions.insert(id,
                              {.filename = filename,
                               .mimeType = text(body, "mimeType"),
                               .title = text(body, "title"),
                               .replaceArtifactId = replaceId,
                               .bytes = bytes});
        // Newest first. For a new artifact artifactId is empty until completion.
        store.uploads.prepend({{"id", id.toStdString()},
                               {"artifactId", replaceId.toStdString()},
                               {"filename", filename.toStdString()},
                               {"bytes", bytes},
                               {"status", "uploading"},
                               {"reason", nullptr}});
        // The client cuts the file by this size: 2621440 bytes go up as two parts of 1048576 and
        // one of 524288.
        return FakeResponse::json({{"sessionId", id.toStdString()}, {"partSize", kPartSize}}, 201);
    }
    const QString sessionId = path.value(1);
    // Searches again on each call, so no pointer is kept across changes to the list.
    const auto uploadEntry = [&store, &sessionId]() -> Json * {
        return findById(store.uploads, sessionId);
    };
    if (path.size() == 2 && method == u"DELETE") {
        // Worked out before the removal below. An entry without a session counts as known too,
        // which lets a client dismiss a completed or seeded upload.
        const bool known = store.sessions.remove(sessionId) > 0 || uploadEntry() != nullptr;
        store.uploads.removeIf(
            [&sessionId](const Json &entry) { return text(entry, "id") == sessionId; });
        return known ? FakeResponse::json({{"ok", true}})
                     : failure(404, u"not_found"_s, u"No such upload session."_s);
    }
    auto session = store.sessions.find(sessionId);
    if (session == store.sessions.end())
        return failure(404, u"not_found"_s, u"No such upload session."_s);
    if (path.size() == 3 && path.at(2) == u"parts" && method == u"POST") {
        QString partNumber;
        QByteArray content;
        // The number and the bytes are separate form fields and may come in either order.
        for (const RecordedRequest::FormPart &part : request.formParts) {
            if (part.name == u"partNumber")
                partNumber = QString::fromUtf8(part.content);
            else if (part.name == u"part")
                content = part.content;
        }
        // A repeated or skipped part gets 409 and changes nothing, so the client can go on with
        // the number expected.
        if (partNumber.toInt() != session->nextPart)
            return failure(409, u"part_out_of_order"_s, u"Parts must come in order."_s);
        // With 2621440 bytes announced and two full parts received, a third of 524288 just fits,
        // and one byte more is refused.
        if (content.isEmpty() || content.size() > kPartSize ||
            session->received.size() + content.size() > session->bytes)
            return failure(400, u"invalid_part"_s, u"The part does not fit the upload."_s);
        session->received += content;
        ++session->nextPart;
        return FakeResponse::json({{"received", session->received.size()}});
    }
    if (path.size() == 3 && path.at(2) == u"complete" && method == u"POST") {
        // The parts cannot exceed the announced size, so a difference here means that bytes are
        // still to come.
        if (session->received.size() != session->bytes)
            return failure(409, u"upload_incomplete"_s, u"Some parts are missing."_s);
        // Copied because erasing the session destroys its data, which storeUpload() still needs. A
        // second completion finds no session and gets 404.
        const UploadSession done = *session;
        store.sessions.erase(session);
        const Json answer =
            storeUpload(store, done.filename, done.mimeType, done.received, done.replaceArtifactId);
        // The entry learns its artifact's id here, and advanceScan() later finds it by that id. It
        // may be gone, hence the test.
        if (Json *entry = uploadEntry()) {
            (*entry)["status"] = "pending";
            (*entry)["artifactId"] = answer.at("artifact").at("id");
        }
        return FakeResponse::json(answer);
    }
    return notFound();
}

// Adds a pending version to an existing artifact, or creates the artifact first when replaceId is
// empty or no longer found. It then points the artifact at the new bytes and starts the scan.
Json StorageDevStore::Private::storeUpload(OrganisationStore &store,
                                           const QString &filename,
                                           const QString &mimeType,
                                           const QByteArray &bytes,
                                           const QString &replaceId)
{
    const QString type = mimeType.isEmpty() ? u"application/octet-stream"_s : mimeType;
    const QString now = nowText();
    Json *artifact = replaceId.isEmpty() ? nullptr : findById(store.artifacts, replaceId);
    if (artifact == nullptr) {
        const QString id = makeId(u"uploaded"_s);
        const QString kind = kindOf(type);
        QString title = filename;
        const qsizetype dot = title.lastIndexOf(u'.');
        // Just the last extension goes: "notes.tar.gz" becomes "notes.tar". A leading dot does not
        // count, so ".env" keeps its name.
        if (dot > 0)
            title.truncate(dot);
        Json created = {
            {"id", id.toStdString()},
            {"kind", kind.toStdString()},
            {"title", title.toStdString()},
            {"description", ""},
            {"tags", Json::array()},
            {"accessScope", "owner"},
            {"lifecycleState", "active"},
            {"createdAt", now.toStdString()},
            {"updatedAt", now.toStdString()},
            {"userState", {{"favorited", false}}},
            {"collectionIds", Json::array()},
            {"permissions",
             {{"download", true}, {"manage", true}, {"share", true}, {"source", "owner"}}},
            {"source", {{"kind", "upload"}, {"category", "upload"}}}};
        store.artifacts.prepend(created);
        // Empty lists are set up for the new id; the first version is added further down, on the
        // path shared with replacements.
        store.versions.insert(id, {});
        store.entries.insert(id, {});
        store.sharing.insert(id,
                             Json{{"grants", Json::array()},
                                  {"invitations", Json::array()},
                                  {"links", Json::array()}});
        // Taken after the insertion, which may move the elements of the list.
        artifact = &store.artifacts.first();
    }
    const QString id = text(*artifact, "id");
    const std::string root = "/api/artifacts/" + segment(id);
    QList<Json> &versions = store.versions[id];
    // Clears the mark everywhere first, so the version appended below is the one current version.
    for (Json &version : versions)
        version["current"] = false;
    const QString versionId = makeId(u"ver"_s);
    const std::string versionPath = root + "/versions/" + segment(versionId) + "/content";
    // The short form that sits on the artifact; the history entry adds number, dates and address
    // to it.
    const Json version = {{"id", versionId.toStdString()},
                          {"status", "pending"},
                          {"filename", filename.toStdString()},
                          {"mimeType", type.toStdString()},
                          {"bytes", bytes.size()}};
    Json history = version;
    // Counted before appending, so with two versions present this one is number 3.
    history["number"] = versions.size() + 1;
    history["createdAt"] = now.toStdString();
    history["finalizedAt"] = now.toStdString();
    history["current"] = true;
    history["contentUrl"] = url(versionPath);
    versions.append(history);
    store.files.insert(QString::fromStdString(versionPath), {bytes, type.toUtf8()});
    // insert() replaces what the path held, so the artifact keeps its address and serves the new
    // bytes even while the scan is pending.
    store.files.insert(QString::fromStdString(root + "/content"), {bytes, type.toUtf8()});
    (*artifact)["version"] = version;
    (*artifact)["contentUrl"] = url(root + "/content");
    (*artifact)["updatedAt"] = now.toStdString();
    if (type.startsWith(u"image/")) {
        // The picture itself stands in for its thumbnail.
        store.files.insert(QString::fromStdString(root + "/thumbnail"), {bytes, type.toUtf8()});
        (*artifact)["previewUrl"] = url(root + "/thumbnail");
        (*artifact)["previewUrls"] = {{"list", url(root + "/thumbnail?size=list")},
                                      {"card", url(root + "/thumbnail?size=card")}};
    }
    // A new upload during a running scan sets the count back to the start.
    store.scans.insert(id, kScanReads);
    return {{"artifact", artifactAnswer(*artifact)}, {"scanStatus", "pending"}};
}

// Called when a single artifact is read, so listings do not move a scan on. From a count of 3 the
// first two reads leave the status pending, and the third brings the count to 0 and ends the scan.
// Artifacts without a scan are left untouched.
void StorageDevStore::Private::advanceScan(OrganisationStore &store, Json &artifact)
{
    const QString id = text(artifact, "id");
    const auto scan = store.scans.find(id);
    if (scan == store.scans.end() || --*scan > 0)
        return;
    // Removed at the end, so later reads return early and the status is settled once.
    store.scans.erase(scan);
    Json version = artifact.value("version", Json::object());
    // A trigger of the development service only: a name holding "quarantine" fails the scan.
    const bool quarantined = text(version, "filename").contains(u"quarantine", Qt::CaseInsensitive);
    const char *status = quarantined ? "quarantined" : "ready";
    version["status"] = status;
    artifact["version"] = version;
    // The history holds its own copy of the version, so the status is written there as well,
    // matched by id.
    for (Json &history : store.versions[id]) {
        if (text(history, "id") == text(version, "id"))
            history["status"] = status;
    }
    if (quarantined) {
        // A failed upload stays in the list with its reason, so the user can see what became of
        // it.
        for (Json &entry : store.uploads) {
            if (text(entry, "artifactId") == id) {
                entry["status"] = "quarantined";
                entry["reason"] = "The security scan found a problem.";
            }
        }
    } else {
        // A finished upload needs no entry any more, as the artifact itself now shows as ready.
        store.uploads.removeIf(
            [&id](const Json &entry) { return text(entry, "artifactId") == id; });
    }
}
