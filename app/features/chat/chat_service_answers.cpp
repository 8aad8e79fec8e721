// The answer side of the chat service: feedback on a message, and the media an agent run
// delivered.
#include "features/chat/chat_service.h"

#include "core/api/api_request_exception.h"
#include "core/api/encode_path_segment.h"

#include <QRegularExpression>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

// Shared by rateMessage and reportMessage; the action member of the body tells the two apart.
const QString kFeedbackPath = u"/api/assistant/chat/feedback"_s;

// Fills in the members common to a rating and a report. The caller adds its own afterwards: rating
// for one, reason and perhaps details for the other.
Json feedbackBody(const char *action,
                  const QString &sessionId,
                  const QString &targetId,
                  ChatFeedbackTargetType targetType)
{
    Json body = Json::object();
    body["action"] = action;
    body["session_id"] = sessionId;
    body["target_type"] = chatFeedbackTargetTypeName(targetType);
    body["target_id"] = targetId;
    return body;
}

// Null covers a missing member and one of another type alike. An empty string still counts as
// present. The pointer refers into the record, so it must not outlive it.
const Json *textMember(const Json &record, std::string_view key)
{
    const Json *value = JsonRead::find(record, key);
    return value && value->is_string() ? value : nullptr;
}

QString textIn(const Json &record, std::string_view key)
{
    const Json *value = textMember(record, key);
    return value ? utf8Text(value->get_ref<const std::string &>()) : QString();
}

// Turns one deliverable into an artifact, in two grades of strictness. A missing id or name
// throws, and since loadRunArtifacts does not catch it, one such record fails the whole list. A
// record that is merely not ready keeps its place but gets no previewUrl.
ChatArtifact artifactOf(const Json &record, const QString &roomId)
{
    const QString id = textIn(record, "deliverableId");
    const QString title = textIn(record, "name");
    if (id.isEmpty() || title.isEmpty())
        throw ApiRequestException(u"agentic_chat_projection_failed"_s);
    // An absent or null media type is accepted and leaves mimeType as constructed; a number or an
    // object there is a broken answer and throws.
    const Json *type = JsonRead::find(record, "mediaType");
    if (type && !type->is_string() && !type->is_null())
        throw ApiRequestException(u"agentic_chat_projection_failed"_s);
    ChatArtifact artifact;
    artifact.id = id;
    artifact.title = title;
    if (type && type->is_string())
        artifact.mimeType = utf8Text(type->get_ref<const std::string &>());
    artifact.raw = record;
    const Json *available = JsonRead::find(record, "downloadAvailable");
    // Every condition has to hold, and the null test on available must stand before it is
    // dereferenced. A record with status "ready" but another verification than "verified" is
    // listed without a path, and downloadChatMedia then refuses it.
    const bool downloadable = textIn(record, "status") == u"ready" &&
                              textIn(record, "verification") == u"verified" && available &&
                              available->is_boolean() && available->get<bool>() &&
                              textMember(record, "artifactId") && textMember(record, "versionId");
    // The shape built here has to stay in step with the pattern in isChatMediaPath, or every
    // download is refused.
    if (downloadable)
        artifact.previewUrl = u"/api/chat/rooms/"_s + encodePathSegment(roomId) +
                              u"/workspace/artifacts/"_s +
                              encodePathSegment(textIn(record, "artifactId")) + u"/versions/"_s +
                              encodePathSegment(textIn(record, "versionId")) + u"/content"_s;
    return artifact;
}

} // namespace

// The parameters are taken by value because the coroutine may outlive the caller's arguments while
// it waits for the answer.
QCoro::Task<ChatFeedbackResult> ChatService::rateMessage(std::optional<ChatFeedbackRating> rating,
                                                         QString sessionId,
                                                         QString targetId,
                                                         ChatFeedbackTargetType targetType)
{
    Json body = feedbackBody("rate", sessionId, targetId, targetType);
    // Always present: null clears the rating.
    body["rating"] = rating ? Json(chatFeedbackRatingName(*rating)) : Json(nullptr);
    ApiCallOptions options;
    options.data = body;
    QCoro::Task<HttpResponse> request = m_client.post(kFeedbackPath, std::move(options));
    const HttpResponse response = co_await std::move(request);
    const ChatFeedbackResult result = ChatFeedbackResult::fromJson(response.json());
    co_return result;
}

QCoro::Task<ChatFeedbackResult> ChatService::reportMessage(std::optional<QString> details,
                                                           ChatReportReason reason,
                                                           QString sessionId,
                                                           QString targetId,
                                                           ChatFeedbackTargetType targetType)
{
    Json body = feedbackBody("report", sessionId, targetId, targetType);
    body["reason"] = chatReportReasonName(reason);
    // Blank details count as none: "  spam " is sent as "spam", while "   " trims to nothing and
    // the member is left out.
    const QString trimmed = details.value_or(QString()).trimmed();
    if (!trimmed.isEmpty())
        body["details"] = trimmed;
    ApiCallOptions options;
    options.data = body;
    QCoro::Task<HttpResponse> request = m_client.post(kFeedbackPath, std::move(options));
    const HttpResponse response = co_await std::move(request);
    const ChatFeedbackResult result = ChatFeedbackResult::fromJson(response.json());
    co_return result;
}

// The run id selects what is fetched; the room id goes only into the preview paths that artifactOf
// builds.
QCoro::Task<QList<ChatArtifact>> ChatService::loadRunArtifacts(QString roomId, QString runId)
{
    const QString path = u"/api/chat/runs/"_s + encodePathSegment(runId) + u"/artifacts"_s;
    ApiCallOptions options;
    QCoro::Task<HttpResponse> request = m_client.get(path, std::move(options));
    const HttpResponse response = co_await std::move(request);
    const Json &answer = response.json();
    // A missing or mistyped list is an error, whereas an empty array gives an empty result.
    const Json *deliverables =
        answer.is_object() ? JsonRead::find(answer, "deliverables") : nullptr;
    if (!deliverables || !deliverables->is_array())
        throw ApiRequestException(u"agentic_chat_projection_failed"_s);
    QList<ChatArtifact> artifacts;
    for (const Json &record : *deliverables) {
        if (record.is_object())
            artifacts.append(artifactOf(record, roomId));
    }
    co_return artifacts;
}

// The pattern alone is not enough, since [^/]+ also matches "?", "#" and "..". A path ending in
// "/versions/../content" fits the pattern and is turned down by the last test. An id that merely
// contains two dots in a row, such as "a..b", is refused too.
bool ChatService::isChatMediaPath(const QString &path)
{
    static const QRegularExpression kPattern(
        u"^/api/chat/rooms/[^/]+/workspace/artifacts/[^/]+/versions/[^/]+/content$"_s);
    return kPattern.match(path).hasMatch() && !path.contains(u'?') && !path.contains(u'#') &&
           !path.contains(u".."_s);
}

QCoro::Task<> ChatService::downloadChatMedia(ChatArtifact artifact, QString destinationPath)
{
    // An artifact without a previewUrl becomes an empty path here, which fails the check below
    // with the same error as a foreign path.
    const QString path = artifact.previewUrl.value_or(QString());
    // Refused before anything is sent: only the room workspace's content paths are fetched.
    if (!isChatMediaPath(path))
        throw ApiRequestException(u"invalid_media_url"_s);
    QCoro::Task<> download = m_client.downloadCachedToFile(path, destinationPath, path);
    co_await std::move(download);
}
