#pragma once

#include "features/studio/shared/tavvi/tavvi_extracted_text.h"

#include "core/cancel_token.h"
#include "core/http/http_headers.h"
#include "core/http/sse_frame.h"
#include "core/json.h"

#include <QByteArray>
#include <QCoroAsyncGenerator>
#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class ApiClient;

// The calls of the Tavvi tool pages beside the project API: the writing assistant's streamed
// chat and its history, the material import's parse, text extraction from a file, and the
// image library's uploads and links. Every call sends "x-org-id" (the organisation it acts
// for) and "origin". It holds only the client; TavviService::authoring makes one per use.
class TavviAuthoringService
{
public:
    explicit TavviAuthoringService(ApiClient &apiClient);

    // The assistant's answer as event maps, each with its "event" name, read only as the
    // listener asks for the next. Destroying the generator, or cancelling the token, stops
    // reading and cancels the body. A frame whose data is "[DONE]" gives nothing; malformed
    // JSON ends the stream with FormatException. An answer that is not an event stream gives
    // one {"event": "done"} map with its keys. An answer without a byte of body, event stream
    // or not, fails with "Empty chat response.".
    QCoro::AsyncGenerator<Json>
    chat(const QString &orgId, const Json &body, std::shared_ptr<CancelToken> cancelToken);
    // The maps of the session's "messages".
    QCoro::Task<Json> chatHistory(QString orgId, QString sessionId);
    // A body without "action" (or a null one) parses in the one request; otherwise it drives
    // the background parse job. The answer as a map.
    QCoro::Task<Json> parseImport(QString orgId, Json body);
    QCoro::Task<TavviExtractedText> extractText(QString orgId,
                                                QString fileName,
                                                QByteArray bytes,
                                                std::shared_ptr<CancelToken> cancelToken);
    // Storage key to display URL.
    QCoro::Task<Json> imageUrls(QString orgId, QStringList keys);
    // {"key": the stored key, "name": the answer's name, else fileName}.
    QCoro::Task<Json> uploadImage(QString orgId, QString fileName, QByteArray bytes);

    // The event map of one frame of the chat stream: its JSON data as a map with "event" set
    // to the frame's name; none for "[DONE]". Malformed JSON throws FormatException.
    static std::optional<Json> chatEvent(const SseFrame &frame);

    // The largest files the server takes.
    static constexpr qint64 kExtractLimit = 10'485'760;
    static constexpr qint64 kImageLimit = 20'971'520;

private:
    HttpHeaders headers(const QString &orgId) const;

    ApiClient &m_apiClient;
};
