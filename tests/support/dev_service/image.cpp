/*
 * Keeps an image gallery in memory and draws its pictures itself, so that listing, uploading,
 * generating, analysing and exporting work without a real image service. The media and file
 * handlers of one service share one State; they hold its mutex while they use it, and helpers such
 * as finish(), bytesOf() and artifactJson() count on that. A generation is only recorded when
 * started: polling moves it along, and the poll that completes it draws the images and adds them
 * to the gallery, from where the file route serves them. Items of other areas can join the gallery
 * once this area is registered on the service.
 */
#include "dev_service/image.h"

#include "dev_service_fixtures.h"
#include "fake_service.h"

#include <QBuffer>
#include <QColor>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QLinearGradient>
#include <QMutex>
#include <QPainter>
#include <QUrl>

#include <algorithm>
#include <memory>

using Json = nlohmann::ordered_json;
using namespace Qt::StringLiterals;

namespace {

constexpr int kSeededImages = 30;
// Polls one and two answer "running"; the third completes the job.
constexpr int kRunningPolls = 2;
constexpr int kImageSide = 512;
// Used both to build file URLs and to register the route that serves them, so the two cannot drift
// apart.
const QString kFilesPrefix = u"/files/image/"_s;

// Describes a picture without holding its bytes, which are kept in State::files under the same
// storage key.
struct Artifact
{
    QString storageKey;
    QString name;
    QString mimeType;
    QString sourceType;
    QString createdAt;
    // What the picture shows: the prompt's first words, or the upload's name.
    QString caption;
    // The optional fields are left out of the JSON when unset, rather than sent as null.
    std::optional<QString> modelLabel;
    std::optional<QString> scenario;
    std::optional<Json> generationTemplate;
    // Another area's file; the gallery serves the others itself.
    std::optional<QString> url;
    // Shown in the gallery's pages, not only resolved by the storage URLs.
    bool listed = true;
};

// A job with no storage keys and without the failed flag has not been completed yet;
// pollGeneration() relies on this to complete it once.
struct Generation
{
    Json request;
    int polls = 0;
    QStringList storageKeys;
    bool failed = false;
};

// The methods do not lock. Callers hold the mutex, which is not recursive, so a function that
// takes it must not call another that does.
struct State
{
    QMutex mutex;
    QUrl baseUrl;
    // Newest first, as the gallery lists them.
    QList<Artifact> gallery;
    // Storage key to the bytes served for it; seeded images are drawn when first asked for.
    QHash<QString, QByteArray> files;
    QHash<QString, Generation> generations;
    // Analysis id to the number of polls so far.
    QHash<QString, int> analyses;
    // Numbers generations, uploads and analyses alike: if the first request is an upload, the
    // generation after it is gen-2.
    int nextId = 1;

    // Joins the parts as they are, without escaping, so a key must already be fit for a URL path.
    QString urlOf(const QString &storageKey) const
    {
        return baseUrl.toString() + kFilesPrefix + storageKey;
    }
    // An artifact's own address wins over the one built from its key.
    QString urlOf(const Artifact &artifact) const
    {
        return artifact.url.value_or(urlOf(artifact.storageKey));
    }
    // The pointer leads into the gallery list and is good only until the list changes, so use it
    // under the same lock. If a key occurs twice, the one nearest the front is found.
    const Artifact *find(const QString &storageKey) const
    {
        const auto found = std::ranges::find_if(
            gallery, [&storageKey](const Artifact &a) { return a.storageKey == storageKey; });
        return found == gallery.cend() ? nullptr : &*found;
    }
};

QString text(const Json &object, const char *key)
{
    // A body that is no object, a missing key and a value of another type all read as an empty
    // string.
    const auto found = object.is_object() ? object.find(key) : object.end();
    return found != object.end() && found->is_string()
               ? QString::fromStdString(found->get<std::string>())
               : QString();
}

std::string utf8(const QString &text)
{
    return text.toStdString();
}

QString firstWords(const QString &prompt, int count)
{
    // simplified() trims the ends and joins runs of white space first, so split() yields no empty
    // words. A prompt shorter than count is returned whole.
    return prompt.simplified().split(u' ').mid(0, count).join(u' ');
}

// A gradient whose colours follow the caption, with the caption across it.
QImage drawCaption(const QString &caption, int seed, QSize size = {kImageSide, kImageSide})
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // The seed changes the colours for the same caption, so the images of one job can be told
    // apart.
    const uint hash = qHash(caption) ^ uint(seed * 7919);
    // The start hue is the hash's remainder by 360, the end hue comes from its quotient. A hash of
    // 1000 gives hue 280 here and (2 + 140) % 360 = 142 below, where the colour is also darker.
    const QColor from = QColor::fromHsv(int(hash % 360), 150, 230);
    const QColor to = QColor::fromHsv(int((hash / 360 + 140) % 360), 200, 120);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, size.width(), size.height());
    gradient.setColorAt(0, from);
    gradient.setColorAt(1, to);
    painter.fillRect(image.rect(), gradient);
    QFont font;
    // A twelfth of the height, but at least 12 pixels: 42 for a gallery image of 512, 22 for a
    // preview 272 high.
    font.setPixelSize(std::max(12, size.height() / 12));
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    // Keeps the caption a twelfth of the width away from the edges; long captions wrap inside that
    // frame.
    const int margin = size.width() / 12;
    painter.drawText(image.rect().adjusted(margin, margin, -margin, -margin),
                     Qt::AlignCenter | Qt::TextWordWrap,
                     caption);
    return image;
}

// A format Qt has no writer for leaves the result empty, which exportIcon() turns into an error.
QByteArray encoded(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// Drawing is serialised: the service answers on several threads.
QByteArray drawPng(const QString &caption, int seed)
{
    // One lock for the whole process, since the mutex in State orders only the threads of one
    // service. It is taken while that mutex is held and nothing else is locked under it, so the
    // two cannot block each other.
    static QMutex drawing;
    const QMutexLocker lock(&drawing);
    return encoded(drawCaption(caption, seed), "PNG");
}

Json artifactJson(const State &state, const Artifact &artifact)
{
    // There are no separate thumbnails: the three addresses below are the same.
    const QString url = state.urlOf(artifact);
    Json entry = {{"id", utf8(artifact.storageKey)},
                  {"storage_key", utf8(artifact.storageKey)},
                  {"name", utf8(artifact.name)},
                  {"mime_type", utf8(artifact.mimeType)},
                  {"url", utf8(url)},
                  {"thumbnail_url", utf8(url)},
                  {"download_url", utf8(url)},
                  {"source_type", utf8(artifact.sourceType)},
                  {"can_delete", true},
                  {"created_at", utf8(artifact.createdAt)}};
    if (artifact.modelLabel)
        entry["model_label"] = utf8(*artifact.modelLabel);
    if (artifact.scenario)
        entry["scenario"] = utf8(*artifact.scenario);
    // The ready status is sent together with a template and left out without one.
    if (artifact.generationTemplate) {
        entry["template_status"] = "ready";
        entry["generation_template"] = *artifact.generationTemplate;
    }
    return entry;
}

// The template the gallery keeps with a generated image: the request as it came.
Json templateOf(const Json &request)
{
    // References are reduced to the storage key and the role, and an empty role is left out. The
    // names change from the request's camel case to the gallery's snake case, such as storageKey
    // to storage_key.
    Json references = Json::array();
    if (const auto found = request.find("references");
        found != request.end() && found->is_array()) {
        for (const Json &reference : *found) {
            Json stored = {{"storage_key", utf8(text(reference, "storageKey"))}};
            if (!text(reference, "role").isEmpty())
                stored["role"] = utf8(text(reference, "role"));
            references.push_back(stored);
        }
    }
    // value() throws on anything but an object, so the request must be one; startGeneration() lets
    // no other through.
    Json stored = {{"model", request.value("model", Json(""))},
                   {"scenario", request.value("scenario", Json("text_to_image"))},
                   {"prompt", request.value("prompt", Json(""))},
                   {"preset_keys", request.value("presetKeys", Json::array())},
                   {"params", request.value("params", Json::object())},
                   {"references", references},
                   {"count", request.value("count", Json(1))}};
    // Copied when the request has it and otherwise left out, with no default.
    if (request.contains("scenarioConfig"))
        stored["scenario_config"] = request["scenarioConfig"];
    return stored;
}

void seed(State &state)
{
    static const QStringList kPrompts = {
        u"A lighthouse at dusk"_s,
        u"Ceramic mug on linen"_s,
        u"Neon city in the rain"_s,
        u"Sneaker on a white set"_s,
        u"Mountain lake at dawn"_s,
        u"Leather bag, soft light"_s,
        u"Fox in a snowy forest"_s,
        u"Coffee beans close up"_s,
        u"Paper app icon, blue"_s,
        u"Summer dress on a model"_s,
    };
    // Counts down while prepending, so demo-01 ends up at the front of the gallery and demo-30 at
    // the back.
    for (int i = kSeededImages; i >= 1; --i) {
        // There are ten prompts, so images 1, 11 and 21 share one.
        const QString prompt = kPrompts.at((i - 1) % kPrompts.size());
        Artifact artifact;
        artifact.storageKey = u"gallery/demo-%1.png"_s.arg(i, 2, 10, QChar(u'0'));
        artifact.name = u"demo-%1.png"_s.arg(i, 2, 10, QChar(u'0'));
        artifact.mimeType = u"image/png"_s;
        // The day wraps within 01 to 27: image 1 gets 02, image 27 gets 01 and image 30 gets 04.
        // The order of the list therefore comes from the insertion, not from these times.
        artifact.createdAt = u"2026-12-%1T09:00:00Z"_s.arg(1 + i % 27, 2, 10, QChar(u'0'));
        artifact.caption = prompt;
        // Every fifth image, six of the thirty, passes for an upload and has no model, scenario or
        // template.
        if (i % 5 == 0) {
            artifact.sourceType = u"uploaded"_s;
        } else {
            artifact.sourceType = u"generated"_s;
            artifact.modelLabel = u"Kestrin Image Studio"_s;
            artifact.scenario = u"text_to_image"_s;
            // Goes through the same function as a real job, so seeded and generated entries have
            // templates of one shape.
            artifact.generationTemplate = templateOf({{"model", "kestrin-image-studio"},
                                                      {"scenario", "text_to_image"},
                                                      {"prompt", utf8(prompt)},
                                                      {"references", Json::array()},
                                                      {"count", 1},
                                                      {"params", {{"output_size", "square"}}}});
        }
        state.gallery.prepend(artifact);
    }
}

FakeResponse artifactsPage(State &state, const RecordedRequest &request)
{
    // Held to the end, because the list below points into the gallery.
    const QMutexLocker lock(&state.mutex);
    // A missing or unreadable limit converts to 0 and is raised to 1, so such a request gets a
    // single item.
    const int limit = std::clamp(request.queryValue(u"limit").toInt(), 1, 100);
    // The cursor is a plain offset into the filtered list; a missing or negative one starts at the
    // front.
    const int offset = std::max(0, request.queryValue(u"cursor").toInt());
    const QString kind = request.queryValue(u"kind");
    QList<const Artifact *> listed;
    for (const Artifact &artifact : state.gallery) {
        // The slash is part of the comparison, so "image" matches image/png but "imag" does not.
        // Without a kind, listed items of any type pass.
        if (artifact.listed && (kind.isEmpty() || artifact.mimeType.startsWith(kind + u'/')))
            listed.append(&artifact);
    }
    Json data = Json::array();
    // An offset past the end skips the loop and gives an empty last page.
    for (int i = offset; i < std::min<qsizetype>(listed.size(), offset + limit); ++i)
        data.push_back(artifactJson(state, *listed.at(i)));
    // With the 30 seeded images and a limit of 12, the first two pages name the cursors 12 and 24;
    // the third holds the last 6 and has no cursor.
    const bool more = offset + limit < listed.size();
    Json page = {{"data", data}, {"hasMore", more}};
    if (more)
        page["nextCursor"] = QString::number(offset + limit).toStdString();
    return FakeResponse::json(page);
}

// The storage_key of a delete, read as a form value from the target as sent.
QString formValue(const QByteArray &target, QByteArrayView name)
{
    const qsizetype question = target.indexOf('?');
    if (question < 0)
        return {};
    // The first item with the wanted name wins, and items without an equals sign are passed over.
    // A missing name gives an empty string.
    for (const QByteArray &item : target.mid(question + 1).split('&')) {
        const qsizetype equals = item.indexOf('=');
        if (equals >= 0 && QByteArrayView(item).first(equals) == name) {
            QByteArray value = item.mid(equals + 1);
            // The plus signs must go before the percent decoding, so that an encoded plus
            // survives: a+b%2Bc becomes "a b+c".
            value.replace('+', ' ');
            return QString::fromUtf8(QByteArray::fromPercentEncoding(value));
        }
    }
    return {};
}

FakeResponse startGeneration(State &state, const RecordedRequest &request)
{
    const Json body = request.json();
    // A body that is no object has an empty model and is refused here, so a stored request is
    // known to be an object.
    const QString model = text(body, "model");
    if (model != u"kestrin-image-studio" && model != u"kestrin-image-lite")
        return FakeResponse::error(400, u"unknown_model"_s, u"Unknown image model"_s);
    const QMutexLocker lock(&state.mutex);
    const QString id = u"gen-%1"_s.arg(state.nextId++);
    // The request is kept whole, as the prompt, model and template are read from it when the job
    // is completed.
    state.generations.insert(id, Generation{body, 0, {}, false});
    return FakeResponse::json({{"id", id.toStdString()}, {"status", "queued"}});
}

// Draws the job's images and puts them into the gallery, once.
void finish(State &state, const QString &id, Generation &generation)
{
    // Call under the state's lock, and not for a job that has already been completed or has
    // failed.
    const QString prompt = text(generation.request, "prompt");
    // Lets a client bring about a failure on purpose: any prompt containing "fail", such as
    // "Failure test", ends the job without images.
    if (prompt.contains(u"fail", Qt::CaseInsensitive)) {
        generation.failed = true;
        return;
    }
    const int count = std::clamp(generation.request.value("count", Json(1)).is_number_integer()
                                     ? generation.request["count"].get<int>()
                                     : 1,
                                 1,
                                 4);
    // The first six words of the prompt, or a stock title when it is empty.
    const QString caption = firstWords(prompt.isEmpty() ? u"Untitled image"_s : prompt, 6);
    for (int i = 1; i <= count; ++i) {
        Artifact artifact;
        // The job's id and the image's number make the key, for example generated/gen-3-1.png, so
        // keys do not clash between jobs.
        artifact.storageKey = u"generated/%1-%2.png"_s.arg(id).arg(i);
        artifact.name = u"%1-%2.png"_s.arg(id).arg(i);
        artifact.mimeType = u"image/png"_s;
        artifact.sourceType = u"generated"_s;
        artifact.createdAt = u"2026-12-28T10:00:00Z"_s;
        artifact.caption = caption;
        artifact.modelLabel = text(generation.request, "model") == u"kestrin-image-lite"
                                  ? u"Kestrin Image Lite"_s
                                  : u"Kestrin Image Studio"_s;
        artifact.scenario = text(generation.request, "scenario");
        artifact.generationTemplate = templateOf(generation.request);
        // Drawn at once, unlike the seeded images, with the number as the seed so that each has
        // colours of its own.
        state.files.insert(artifact.storageKey, drawPng(caption, i));
        // Each image goes to the front, so the last one of a job is listed first in the gallery,
        // while the job's own answer keeps them in drawing order.
        state.gallery.prepend(artifact);
        generation.storageKeys.append(artifact.storageKey);
    }
}

FakeResponse pollGeneration(State &state, const RecordedRequest &request)
{
    // The rest of the path after the route's fixed part is the id.
    const QString id = request.path.mid(QStringLiteral("/api/media/generations/").size());
    const QMutexLocker lock(&state.mutex);
    const auto found = state.generations.find(id);
    if (found == state.generations.end())
        return FakeResponse::error(404, u"generation_not_found"_s, u"No such generation"_s);
    Generation &generation = *found;
    // Time plays no part: the job advances by being polled, and one that is not polled stays as it
    // is.
    ++generation.polls;
    if (generation.polls <= kRunningPolls)
        return FakeResponse::json({{"id", id.toStdString()}, {"status", "running"}});
    // Skipped once the job has images or has failed, so later polls repeat the result without
    // drawing or adding anything again.
    if (generation.storageKeys.isEmpty() && !generation.failed)
        finish(state, id, generation);
    if (generation.failed) {
        return FakeResponse::json({{"id", id.toStdString()},
                                   {"status", "failed"},
                                   {"error", "The demo service refused this prompt."},
                                   {"error_code", "generation_failed"}});
    }
    Json data = Json::array();
    for (const QString &key : generation.storageKeys) {
        const QString url = state.urlOf(key);
        data.push_back({{"url", url.toStdString()},
                        {"thumbnailUrl", url.toStdString()},
                        {"downloadUrl", url.toStdString()},
                        {"storageKey", key.toStdString()}});
    }
    return FakeResponse::json({{"id", id.toStdString()}, {"status", "succeeded"}, {"data", data}});
}

FakeResponse upload(State &state, const RecordedRequest &request)
{
    // The first form part named "file" is taken, and other parts are not read. An empty file is
    // refused like a missing one.
    const auto file =
        std::ranges::find_if(request.formParts, [](const RecordedRequest::FormPart &part) {
            return part.name == u"file";
        });
    if (file == request.formParts.cend() || file->content.isEmpty())
        return FakeResponse::error(400, u"file_required"_s, u"Send the image as \"file\""_s);
    const QString name = file->fileName.isEmpty() ? u"upload.png"_s : file->fileName;
    // An upload without a content type is stored as application/octet-stream, so a listing limited
    // to the kind "image" leaves it out.
    const QString type = file->contentType.isEmpty() ? u"application/octet-stream"_s
                                                     : QString::fromLatin1(file->contentType);
    const QMutexLocker lock(&state.mutex);
    Artifact artifact;
    // Only safe characters in the key: it becomes a path of the file's URL.
    QString safeName = name;
    // ASCII letters and digits, dots, hyphens and underscores stay, and anything else becomes a
    // hyphen: "my photo.png" turns into "my-photo.png". The artifact's name below keeps the
    // original spelling.
    for (QChar &c : safeName) {
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != u'.' && c != u'-' && c != u'_')
            c = u'-';
    }
    // The number in front keeps two uploads of the same file apart, as in uploads/4-cup.png and
    // uploads/5-cup.png.
    artifact.storageKey = u"uploads/%1-%2"_s.arg(state.nextId++).arg(safeName);
    artifact.name = name;
    artifact.mimeType = type;
    artifact.sourceType = u"uploaded"_s;
    artifact.createdAt = u"2026-12-28T10:00:00Z"_s;
    artifact.caption = name;
    state.files.insert(artifact.storageKey, file->content);
    state.gallery.prepend(artifact);
    // "storageKey" for the studio's reference imports, "key" for the image pages.
    return FakeResponse::json({{"key", artifact.storageKey.toStdString()},
                               {"storageKey", artifact.storageKey.toStdString()},
                               {"mimeType", type.toStdString()},
                               {"name", name.toStdString()},
                               {"size", file->content.size()},
                               {"url", state.urlOf(artifact.storageKey).toStdString()}});
}

FakeResponse pollAnalysis(State &state, const RecordedRequest &request)
{
    const QString id = request.path.mid(QStringLiteral("/api/media/analyze/").size());
    const QMutexLocker lock(&state.mutex);
    const auto found = state.analyses.find(id);
    if (found == state.analyses.end())
        return FakeResponse::error(404, u"analysis_not_found"_s, u"No such analysis"_s);
    // The count starts at 0, so the first poll makes it 1 and is still processing, and the second
    // makes it 2 and succeeds. The result is the same for whatever was sent.
    if (++*found <= 1)
        return FakeResponse::json({{"id", id.toStdString()}, {"status", "processing"}});
    return FakeResponse::json({{"id", id.toStdString()},
                               {"status", "succeeded"},
                               {"virtualStyling",
                                {{"adultAssessment", "supported_adult"},
                                 {"category", "apparel"},
                                 {"confidence", 0.8},
                                 {"apparelKind", "top"}}}});
}

// The stored bytes of a key, drawing a seeded image the first time. Under the state's lock.
std::optional<QByteArray> bytesOf(State &state, const QString &storageKey)
{
    // Uploads and generated images have their bytes stored on arrival, so they are answered here.
    if (const auto found = state.files.constFind(storageKey); found != state.files.cend())
        return *found;
    // Neither stored bytes nor a gallery entry means the key is unknown.
    const Artifact *artifact = state.find(storageKey);
    if (artifact == nullptr)
        return std::nullopt;
    // Seeded captions repeat, so the seed is taken from the key to vary the colours between images
    // with the same words.
    const QByteArray drawn = drawPng(artifact->caption, int(qHash(storageKey) % 97));
    state.files.insert(storageKey, drawn);
    return drawn;
}

FakeResponse exportIcon(State &state, const RecordedRequest &request)
{
    const Json body = request.json();
    const QString key = text(body, "storageKey");
    // An empty or missing format means PNG. The names are compared exactly, so "PNG" in capitals
    // is refused.
    const QString format = text(body, "format").isEmpty() ? u"png"_s : text(body, "format");
    if (format != u"png" && format != u"webp" && format != u"svg")
        return FakeResponse::error(400, u"unsupported_format"_s, u"Unsupported icon format"_s);
    const Json size = body.value("size", Json("original"));
    const QMutexLocker lock(&state.mutex);
    const std::optional<QByteArray> source = bytesOf(state, key);
    if (!source)
        return FakeResponse::error(404, u"artifact_not_found"_s, u"No such image"_s);
    // Uploads are stored without looking at their content, so one that cannot be decoded as an
    // image comes to light here.
    QImage image = QImage::fromData(*source);
    if (image.isNull())
        return FakeResponse::error(422, u"not_an_image"_s, u"The file is not an image"_s);
    // 0 stands for the original size and is used for anything but an integer, such as "original".
    // Integers are held between 16 and 1024, so 5 becomes 16.
    const int side = size.is_number_integer() ? std::clamp(size.get<int>(), 16, 1024) : 0;
    // The side is a box the image must fit in: 600 by 300 at side 64 becomes 64 by 32.
    if (side > 0)
        image = image.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QByteArray bytes;
    QByteArray type;
    // The SVG is a wrapper around the picture embedded as PNG, not a tracing of it.
    if (format == u"svg") {
        bytes = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
                QByteArray::number(image.width()) + "\" height=\"" +
                QByteArray::number(image.height()) +
                "\"><image width=\"100%\" height=\"100%\" "
                "href=\"data:image/png;base64," +
                encoded(image, "PNG").toBase64() + "\"/></svg>";
        type = "image/svg+xml";
    } else {
        bytes = encoded(image, format == u"webp" ? "WEBP" : "PNG");
        type = format == u"webp" ? "image/webp" : "image/png";
    }
    // Reached when Qt has no writer for the format, as with WebP where its image plugin is not
    // installed.
    if (bytes.isEmpty())
        return FakeResponse::error(500, u"export_failed"_s, u"The icon could not be encoded"_s);
    // The last part of the key up to its first dot. The key gallery/demo-03.png at side 64 in webp
    // gives the file name demo-03-64.webp.
    const QString stem = key.section(u'/', -1).section(u'.', 0, 0);
    const QString fileName =
        u"%1-%2.%3"_s.arg(stem, side > 0 ? QString::number(side) : u"original"_s, format);
    return FakeResponse::bytes(bytes, type).withHeader("x-export-filename", fileName.toUtf8());
}

// The gallery of each service the area is registered on, for the other studio's items.
struct Libraries
{
    QMutex mutex;
    // Weak, so that this table does not keep a State alive after the routes that own it are gone;
    // an expired entry simply locks to null. Registering a service at an address used before
    // replaces the old entry.
    QHash<const FakeService *, std::weak_ptr<State>> states;
};

// Created on first use, so it does not depend on the order in which statics of different source
// files are set up.
Libraries &libraries()
{
    static Libraries all;
    return all;
}

// A catalogue preview: its file name on a gradient of its own, as PNG whatever the extension
// says (pictures are read by their content).
FakeResponse catalogPreview(const RecordedRequest &request)
{
    // The cache and its lock belong to the process, not to a service: a preview depends on its
    // path alone, so services can share it.
    static QMutex cacheLock;
    static QHash<QString, QByteArray> drawn;
    const QString stem = request.path.section(u'/', -1).section(u'.', 0, 0);
    const QMutexLocker lock(&cacheLock);
    // Looked up by the whole path, so files of the same name in two folders are kept apart.
    auto found = drawn.find(request.path);
    if (found == drawn.end()) {
        // Hyphens and underscores become spaces: city_night-01.webp gives the caption "city night
        // 01".
        QString caption = stem;
        caption.replace(u'-', u' ').replace(u'_', u' ');
        found =
            drawn.insert(request.path, encoded(drawCaption(caption, 3, QSize(320, 272)), "PNG"));
    }
    return FakeResponse::bytes(*found, "image/png");
}

} // namespace

void addSharedMediaItems(FakeService &service, const QList<SharedMediaItem> &items)
{
    std::shared_ptr<State> state;
    {
        // This lock is released before the state's own is taken. The shared pointer keeps the
        // state alive in between.
        const QMutexLocker lock(&libraries().mutex);
        state = libraries().states.value(&service).lock();
    }
    // Without the image area on this service there is no gallery to add to, and the items are
    // dropped. Register the area first.
    if (!state)
        return;
    const QMutexLocker lock(&state->mutex);
    // Each item goes to the front, so the last of the list ends up first in the gallery.
    for (const SharedMediaItem &item : items) {
        Artifact artifact;
        artifact.storageKey = item.storageKey;
        artifact.name = item.name;
        artifact.mimeType = item.mimeType;
        artifact.sourceType = item.sourceType;
        artifact.createdAt = item.createdAt;
        artifact.caption = item.name;
        artifact.modelLabel = item.modelLabel;
        // An empty address is left unset, so urlOf() falls back to the gallery's own file route.
        if (!item.url.isEmpty())
            artifact.url = item.url;
        artifact.listed = item.listed;
        state->gallery.prepend(artifact);
    }
}

void registerImageDevService(FakeService &service, const DevServiceFixtures &fixtures)
{
    fixtures.serve(service);
    const auto state = std::make_shared<State>();
    // Read once, so the service must know its address before this area is registered.
    state->baseUrl = service.baseUrl();
    // Needs no lock, as long as it comes before the table and the routes below make the state
    // visible to other threads.
    seed(*state);
    {
        const QMutexLocker lock(&libraries().mutex);
        libraries().states.insert(&service, state);
    }

    service.route("GET", "/api/media/artifacts", [state](const RecordedRequest &request) {
        return artifactsPage(*state, request);
    });
    service.route("DELETE", "/api/media/artifacts", [state](const RecordedRequest &request) {
        const QString key = formValue(request.target, "storage_key");
        const QMutexLocker lock(&state->mutex);
        // Takes out every artifact with this key, should there be more than one.
        const qsizetype removed = state->gallery.removeIf(
            [&key](const Artifact &artifact) { return artifact.storageKey == key; });
        if (removed == 0)
            return FakeResponse::error(404, u"artifact_not_found"_s, u"No such image"_s);
        // The bytes must go as well: bytesOf() looks at them before the gallery, so exportIcon()
        // would otherwise still find the deleted image.
        state->files.remove(key);
        return FakeResponse::json({{"deleted", true}});
    });
    service.route("POST", "/api/media/generations", [state](const RecordedRequest &request) {
        return startGeneration(*state, request);
    });
    service.route("GET", "/api/media/generations/*", [state](const RecordedRequest &request) {
        return pollGeneration(*state, request);
    });
    service.route("POST", "/api/media/uploads", [state](const RecordedRequest &request) {
        return upload(*state, request);
    });
    // The request is not read; an analysis is only an id whose count of polls starts at 0.
    service.route("POST", "/api/media/analyze", [state](const RecordedRequest &) {
        const QMutexLocker lock(&state->mutex);
        const QString id = u"analysis-%1"_s.arg(state->nextId++);
        state->analyses.insert(id, 0);
        return FakeResponse::json({{"id", id.toStdString()}, {"status", "processing"}});
    });
    service.route("GET", "/api/media/analyze/*", [state](const RecordedRequest &request) {
        return pollAnalysis(*state, request);
    });
    service.route("POST", "/api/media/storage-urls", [state](const RecordedRequest &request) {
        const Json body = request.json();
        Json urls = Json::object();
        const QMutexLocker lock(&state->mutex);
        if (body.is_object() && body.contains("keys") && body["keys"].is_array()) {
            for (const Json &key : body["keys"]) {
                // Keys that are unknown or not strings are left out of the answer rather than
                // reported.
                const Artifact *artifact =
                    key.is_string() ? state->find(QString::fromStdString(key.get<std::string>()))
                                    : nullptr;
                if (artifact != nullptr)
                    urls[key.get<std::string>()] = state->urlOf(*artifact).toStdString();
            }
        }
        return FakeResponse::json({{"urls", urls}});
    });
    service.route("POST", "/api/media/icon-exports", [state](const RecordedRequest &request) {
        return exportIcon(*state, request);
    });
    // The previews need no state, so one plain function serves the five folders.
    for (const char *folder : {"/reshoot-scenes/*",
                               "/variation-presets/*",
                               "/icon-maker-presets/*",
                               "/brand-merch-presets/*",
                               "/virtual-styling-presets/*"})
        service.route("GET", folder, catalogPreview);
    service.route("GET", kFilesPrefix + u"*"_s, [state](const RecordedRequest &request) {
        const QString key = request.path.mid(kFilesPrefix.size());
        const QMutexLocker lock(&state->mutex);
        const std::optional<QByteArray> bytes = bytesOf(*state, key);
        // Looked up besides the bytes because the content type is kept in the artifact. Drawing in
        // bytesOf() changes the stored files but not the gallery, so the pointer stays good under
        // this lock.
        const Artifact *artifact = state->find(key);
        if (!bytes || artifact == nullptr)
            return FakeResponse::error(404, u"file_not_found"_s, u"No such file"_s);
        return FakeResponse::bytes(*bytes, artifact->mimeType.toUtf8());
    });
}
