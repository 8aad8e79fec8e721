/*
 * Talks to the assistant chat and to the import, text extraction and image endpoints, with the org
 * id of each call sent as a header. A chat answer reaches the caller as a sequence of JSON events,
 * whether the server streams frames or sends one plain JSON body. The other calls are single
 * requests whose answers are reduced to the part the caller needs. Uploads are checked for size
 * before anything is sent, and unusable content is reported as a FormatException.
 */
#include "features/studio/shared/tavvi/tavvi_authoring_service.h"

#include "features/studio/shared/tavvi/tavvi_document.h"

#include "core/api/api_client.h"
#include "core/format_exception.h"
#include "core/http/http_stream.h"
#include "core/http/multipart_form.h"
#include "core/http/sse_frame_reader.h"

#include <chrono>

using namespace Qt::StringLiterals;

namespace {

const QString kChatPath = u"/api/assistant/chat"_s;
const QString kImportPath = u"/api/studio/tavvi-web/import-parse"_s;
constexpr std::chrono::seconds kImportTimeout{300};
constexpr std::chrono::seconds kImportJobTimeout{35};

// The upload part of a file, its type from the lower-cased name.
MultipartForm::File filePart(const QString &fileName, const QByteArray &bytes)
{
    // Lower-casing lets "Photo.JPG" count as image/jpeg. Only the name is looked at, not the
    // bytes, and an ending not listed falls back to application/octet-stream.
    const QString name = fileName.toLower();
    const QString type = name.endsWith(u".png"_s)    ? u"image/png"_s
                         : name.endsWith(u".webp"_s) ? u"image/webp"_s
                         : name.endsWith(u".jpg"_s) || name.endsWith(u".jpeg"_s)
                             ? u"image/jpeg"_s
                             : u"application/octet-stream"_s;
    return {.field = u"file"_s, .fileName = fileName, .contentType = type, .bytes = bytes};
}

// A generator's body runs only when it is read, perhaps after the caller's variables are gone, so
// headers, body and token are taken by value. The client is a reference and must still exist at
// that time.
QCoro::AsyncGenerator<Json> chatEvents(ApiClient &apiClient,
                                       HttpHeaders headers,
                                       Json body,
                                       std::shared_ptr<CancelToken> cancelToken)
{
    const HttpResponse response =
        co_await apiClient.postStream(kChatPath, std::move(body), std::move(headers), cancelToken);
    const std::shared_ptr<HttpStream> stream = response.stream();
    // A substring test, so "text/event-stream; charset=utf-8" matches too. A missing header is
    // treated as a plain JSON answer.
    const bool eventStream = response.headers.value(u"content-type"_s)
                                 .value_or(QString())
                                 .contains(u"text/event-stream"_s, Qt::CaseInsensitive);
    if (!eventStream) {
        QByteArray bytes;
        // The body is gathered whole before parsing, since a chunk may end in the middle of the
        // JSON. With no stream the loop is skipped and the empty check below fails the call.
        while (stream) {
            const std::optional<QByteArray> chunk = co_await stream->next();
            if (!chunk)
                break;
            bytes += *chunk;
        }
        if (bytes.isEmpty())
            throw FormatException(u"Empty chat response."_s);
        const std::optional<Json> answer = parseJson(bytes);
        if (!answer)
            throw FormatException(u"The chat response is not valid JSON."_s);
        Json event = Json::object();
        event["event"] = "done";
        // The answer's keys are laid over the event, so {"text": "Hi"} becomes {"event": "done",
        // "text": "Hi"}, and an "event" in the answer would replace "done". An answer that is not
        // an object gives the bare "done" event.
        for (auto entry = answer->begin(); answer->is_object() && entry != answer->end(); ++entry)
            event[entry.key()] = entry.value();
        co_yield std::move(event);
        co_return;
    }
    if (!stream)
        throw FormatException(u"Empty chat response."_s);
    // The reader decodes the body as one stream: a character cut at a chunk's edge is carried
    // into the next chunk, so only invalid bytes (or a character open at the end) fail.
    QCoro::AsyncGenerator<SseFrame> frames =
        readSseFrames(stream, SseFrameReader::LastBlock::asItStands);
    auto frame = co_await frames.begin();
    while (frame != frames.end()) {
        // A frame without an event is skipped, not taken as the end: reading goes on after
        // "[DONE]" until the stream itself closes.
        if (std::optional<Json> event = TavviAuthoringService::chatEvent(*frame))
            co_yield std::move(*event);
        co_await ++frame;
    }
    // A body of white space is read as frames that give nothing; no body at all is a failure.
    if (stream->bytesRead() == 0)
        throw FormatException(u"Empty chat response."_s);
}

} // namespace

TavviAuthoringService::TavviAuthoringService(ApiClient &apiClient) : m_apiClient(apiClient)
{}

std::optional<Json> TavviAuthoringService::chatEvent(const SseFrame &frame)
{
    // This marker is not JSON, so it must be caught before the parse, which would otherwise throw.
    if (frame.data == "[DONE]")
        return std::nullopt;
    const std::optional<Json> data = parseJson(frame.data);
    if (!data)
        throw FormatException(u"The chat stream holds malformed JSON."_s);
    Json event = tavviMap(*data);
    // Set after the data is copied, so the frame's own name replaces an "event" inside the data.
    event["event"] = frame.event;
    return event;
}

HttpHeaders TavviAuthoringService::headers(const QString &orgId) const
{
    // The base for each request of this class; chat() adds its own two headers on top.
    return HttpHeaders{{u"x-org-id"_s, orgId}, {u"origin"_s, m_apiClient.origin()}};
}

QCoro::AsyncGenerator<Json> TavviAuthoringService::chat(const QString &orgId,
                                                        const Json &body,
                                                        std::shared_ptr<CancelToken> cancelToken)
{
    // Built now, so the stream needs nothing of this object (it may be gone when read).
    HttpHeaders chatHeaders = headers(orgId);
    chatHeaders.set(u"accept"_s, u"text/event-stream"_s);
    chatHeaders.set(u"x-client-request-id"_s, tavviNewId());
    // Works on a copy, and the two settings below overwrite any the caller put in the body.
    Json data = tavviMap(body);
    data["execution_mode"] = "fast";
    data["supports_rich_content"] = false;
    return chatEvents(m_apiClient, std::move(chatHeaders), std::move(data), std::move(cancelToken));
}

QCoro::Task<Json> TavviAuthoringService::chatHistory(QString orgId, QString sessionId)
{
    ApiCallOptions options;
    options.headers = headers(orgId);
    options.queryParameters["session_id"] = sessionId;
    const HttpResponse response = co_await m_apiClient.get(kChatPath, std::move(options));
    co_return tavviRows(tavviAt(response.json(), "messages"));
}

QCoro::Task<Json> TavviAuthoringService::parseImport(QString orgId, Json body)
{
    // The mere presence of "action" picks the job endpoint, whatever its value: with it the call
    // goes to the "/jobs" path and waits up to 35 seconds, without it the import is parsed within
    // the request, with up to 300 seconds. It must be read before body is moved into the options.
    const bool background = !tavviAt(body, "action").is_null();
    ApiCallOptions options;
    options.headers = headers(orgId);
    options.data = std::move(body);
    options.receiveTimeout =
        std::chrono::milliseconds(background ? kImportJobTimeout : kImportTimeout);
    const QString path = background ? kImportPath + u"/jobs"_s : kImportPath;
    const HttpResponse response = co_await m_apiClient.post(path, std::move(options));
    co_return tavviMap(response.json());
}

QCoro::Task<TavviExtractedText> TavviAuthoringService::extractText(
    QString orgId, QString fileName, QByteArray bytes, std::shared_ptr<CancelToken> cancelToken)
{
    // Checked first, so an empty or oversized file costs no request.
    if (bytes.isEmpty() || bytes.size() > kExtractLimit)
        throw FormatException(u"Use a non-empty file up to 10 MB."_s);
    MultipartForm form;
    form.addFile(filePart(fileName, bytes));
    form.addField(u"detectKind"_s, u"1"_s);
    ApiCallOptions options;
    options.headers = headers(orgId);
    options.data = std::move(form);
    options.cancelToken = std::move(cancelToken);
    const HttpResponse response =
        co_await m_apiClient.post(u"/api/studio/tavvi-web/script-text"_s, std::move(options));
    const Json answer = tavviMap(response.json());
    const Json &text = tavviAt(answer, "text");
    // Text of white space alone counts as unreadable. The trimming is only for this test; the
    // caller gets the text as the server sent it.
    if (!text.is_string() || tavviTrimmed(text.get<QString>()).isEmpty())
        throw FormatException(u"No readable text."_s);
    TavviExtractedText extracted;
    extracted.text = text.get<QString>();
    const Json &kind = tavviAt(answer, "kind");
    if (kind.is_string())
        extracted.kind = kind.get<QString>();
    const Json &sections = tavviAt(answer, "sections");
    // key() works only on an object's iterators, so the is_object() test must hold before the body
    // runs. Sections that are not text are skipped, and the rest are kept.
    for (auto entry = sections.begin(); sections.is_object() && entry != sections.end(); ++entry) {
        if (entry.value().is_string())
            extracted.sections[entry.key()] = entry.value();
    }
    co_return extracted;
}

QCoro::Task<Json> TavviAuthoringService::imageUrls(QString orgId, QStringList keys)
{
    Json body = Json::object();
    // Made an array before the loop, so an empty key list still goes out as "keys": [].
    body["keys"] = Json::array();
    for (const QString &key : std::as_const(keys))
        body["keys"].push_back(key);
    ApiCallOptions options;
    options.headers = headers(orgId);
    options.data = std::move(body);
    const HttpResponse response =
        co_await m_apiClient.post(u"/api/media/storage-urls"_s, std::move(options));
    co_return tavviMap(tavviAt(response.json(), "urls"));
}

QCoro::Task<Json>
TavviAuthoringService::uploadImage(QString orgId, QString fileName, QByteArray bytes)
{
    const QString name = fileName.toLower();
    // These are the endings filePart() knows as images, so an accepted file never goes out as
    // application/octet-stream.
    const bool image = name.endsWith(u".png"_s) || name.endsWith(u".jpg"_s) ||
                       name.endsWith(u".jpeg"_s) || name.endsWith(u".webp"_s);
    if (bytes.isEmpty() || bytes.size() > kImageLimit || !image)
        throw FormatException(u"Use PNG, JPEG or WebP up to 20 MB."_s);
    MultipartForm form;
    form.addFile(filePart(fileName, bytes));
    ApiCallOptions options;
    options.headers = headers(orgId);
    options.data = std::move(form);
    const HttpResponse response =
        co_await m_apiClient.post(u"/api/media/uploads"_s, std::move(options));
    const Json answer = tavviMap(response.json());
    const Json &key = tavviAt(answer, "key");
    // The key is what the caller needs from the upload, so an answer without a non-empty one is a
    // failure even if the request succeeded.
    if (!key.is_string() || key.get<QString>().isEmpty())
        throw FormatException(u"Invalid upload response."_s);
    const Json &answerName = tavviAt(answer, "name");
    Json result = Json::object();
    result["key"] = key;
    // Falls back to the local file name, with its case kept, when the server sends no name.
    result["name"] = answerName.is_null() ? Json(fileName) : answerName;
    co_return result;
}
