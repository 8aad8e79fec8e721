/*
 * Talks to the help centre and ticket endpoints through the API client. The loading calls build
 * their query or path, await the response and check that the expected list, object or bytes are
 * present before handing them on, so a caller gets either a value or an exception. Ticket calls
 * share one path root and pass ids through a single segment check, while help assets go through an
 * origin and folder check. Nothing is kept between calls.
 */
#include "features/developer/support/support_service.h"

#include "core/api/api_client.h"
#include "core/api/encode_path_segment.h"
#include "core/format_exception.h"
#include "core/http/multipart_form.h"

#include <QSet>

#include <utility>

using namespace Qt::StringLiterals;

namespace {

const QString kTickets = u"/api/support/tickets"_s;

// Expects a lower-case scheme; anything but "https" counts as port 80.
int defaultPort(const QString &scheme)
{
    return scheme == u"https"_s ? 443 : 80;
}

// Scheme and host compare without regard to case. A missing port takes the scheme's default, so an
// https URL without a port equals one with 443.
bool sameOrigin(const QUrl &a, const QUrl &b)
{
    const QString scheme = a.scheme().toLower();
    return scheme == b.scheme().toLower() && a.host().toLower() == b.host().toLower() &&
           a.port(defaultPort(scheme)) == b.port(defaultPort(scheme));
}

// A "." or ".." segment, written plainly or percent-encoded, would let a path leave "/help/"
// on a server that normalises it.
bool hasDotSegment(const QUrl &url)
{
    // Decoding comes before the split, so "/help/%2e%2e/x" yields a ".." segment, and an encoded
    // slash separates segments too.
    const QStringList segments = url.path(QUrl::FullyDecoded).split(u'/');
    return segments.contains(u"."_s) || segments.contains(u".."_s);
}

// The returned reference points into answer, so it must be used while answer is alive. An empty
// array passes; a missing key, null or another type throws the given message.
const Json &requiredList(const Json &answer, std::string_view key, const QString &failure)
{
    const Json *list = JsonRead::find(answer, key);
    if (!list || !list->is_array())
        throw FormatException(failure);
    return *list;
}

QByteArray requiredBytes(const HttpResponse &response, const QString &failure)
{
    // An empty body counts as none.
    QByteArray bytes = response.bytes();
    if (bytes.isEmpty())
        throw FormatException(failure);
    return bytes;
}

// An id as one path segment. "", "." and ".." would name another path however they are
// written (the network layer decodes "%2E" and resolves dot segments), so they are refused.
QString idSegment(const QString &id)
{
    if (id.isEmpty() || id == u"."_s || id == u".."_s)
        throw FormatException(u"Invalid support id"_s);
    return encodePathSegment(id);
}

// Expects subject and description already trimmed, so that text made only of spaces arrives empty
// and is refused. The limits are inclusive: a subject of 160 units passes and one of 161 does not.
// An empty screenshot list is valid.
bool validTicketInput(const QString &category,
                      const QString &subject,
                      const QString &description,
                      const QList<SupportScreenshot> &screenshots)
{
    static const QSet<QString> kCategories{u"account"_s, u"plans"_s, u"billing"_s, u"other"_s};
    static const QSet<QString> kTypes{u"image/png"_s, u"image/jpeg"_s, u"image/webp"_s};
    if (!kCategories.contains(category))
        return false;
    // Lengths in UTF-16 units, as the service counts them.
    if (subject.isEmpty() || subject.size() > SupportService::kMaxSubjectLength)
        return false;
    if (description.isEmpty() || description.size() > SupportService::kMaxTextLength)
        return false;
    if (screenshots.size() > SupportService::kMaxScreenshots)
        return false;
    for (const SupportScreenshot &shot : screenshots) {
        if (shot.bytes.isEmpty() || shot.bytes.size() > SupportService::kMaxScreenshotBytes ||
            !kTypes.contains(shot.mimeType))
            return false;
    }
    return true;
}

} // namespace

// The client is held by reference and has to outlive the service; the config is the service's own
// copy.
SupportService::SupportService(ApiClient &apiClient, AppConfig config)
    : m_apiClient(apiClient), m_config(std::move(config))
{}

// Throws before a request is made. Called inside the coroutines below, it reaches their caller as
// the exception of the awaited task.
QString SupportService::ticketPath(const QString &ticketId)
{
    return kTickets + u'/' + idSegment(ticketId);
}

QCoro::Task<QList<HelpArticle>> SupportService::loadArticles(QString languageCode)
{
    ApiCallOptions options;
    options.queryParameters = Json{{"locale", languageCode}};
    QCoro::Task<HttpResponse> request =
        m_apiClient.get(u"/api/public/help/articles"_s, std::move(options));
    const HttpResponse response = co_await std::move(request);
    co_return JsonRead::records<HelpArticle>(
        requiredList(response.json(), "articles", u"Invalid help articles"_s));
}

// Works like loadArticles with another endpoint and list key, so a change to the locale handling
// belongs in both.
QCoro::Task<QList<HelpGuide>> SupportService::loadGuides(QString languageCode)
{
    ApiCallOptions options;
    options.queryParameters = Json{{"locale", languageCode}};
    QCoro::Task<HttpResponse> request =
        m_apiClient.get(u"/api/public/help/guides"_s, std::move(options));
    const HttpResponse response = co_await std::move(request);
    co_return JsonRead::records<HelpGuide>(
        requiredList(response.json(), "guides", u"Invalid help guides"_s));
}

// The tests run on the resolved URL, because a relative reference or one starting with "//" shows
// its real target only then. "/help/a.png" passes, "/api/a.png" fails on the folder, and a
// reference naming another host fails on the origin.
QUrl SupportService::assetUri(const QString &assetPath) const
{
    const QUrl base = m_config.apiBaseUrl;
    const QUrl reference(assetPath, QUrl::StrictMode);
    const QUrl resolved = base.resolved(reference);
    const QString scheme = resolved.scheme().toLower();
    if (!reference.isValid() || !resolved.isValid() ||
        (scheme != u"https"_s && scheme != u"http"_s) || !sameOrigin(resolved, base) ||
        !resolved.path().startsWith(u"/help/"_s) || hasDotSegment(resolved))
        throw FormatException(u"Invalid help asset"_s);
    return resolved;
}

HttpHeaders SupportService::assetHeaders() const
{
    // Asked from the client on each call; the service stores no headers of its own.
    return m_apiClient.sessionHeaders();
}

QCoro::Task<QByteArray> SupportService::loadHelpAsset(QString assetPath)
{
    // assetUri throws first for a refused path. The client then gets just the path, with its
    // percent-encoding kept and without host or query.
    const QString path = assetUri(assetPath).path(QUrl::FullyEncoded);
    QCoro::Task<HttpResponse> request = m_apiClient.getBytes(path);
    const HttpResponse response = co_await std::move(request);
    co_return requiredBytes(response, u"Missing help asset"_s);
}

// The offset goes out unchecked and no page size is sent, so paging is up to the caller.
QCoro::Task<QList<SupportTicket>> SupportService::loadTickets(int offset)
{
    ApiCallOptions options;
    options.queryParameters = Json{{"offset", offset}};
    QCoro::Task<HttpResponse> request = m_apiClient.get(kTickets, std::move(options));
    const HttpResponse response = co_await std::move(request);
    co_return JsonRead::records<SupportTicket>(
        requiredList(response.json(), "tickets", u"Invalid tickets"_s));
}

QCoro::Task<SupportConversation> SupportService::loadTicket(QString ticketId)
{
    ApiCallOptions options;
    QCoro::Task<HttpResponse> request = m_apiClient.get(ticketPath(ticketId), std::move(options));
    const HttpResponse response = co_await std::move(request);
    const Json &answer = response.json();
    const Json *ticket = JsonRead::find(answer, "ticket");
    const Json *messages = JsonRead::find(answer, "messages");
    // Both parts are checked before the conversion, so a missing ticket or a null message list
    // fails with the fixed message instead of reaching fromJson.
    if (!ticket || !ticket->is_object() || !messages || !messages->is_array())
        throw FormatException(u"Invalid ticket"_s);
    co_return SupportConversation::fromJson(answer);
}

QCoro::Task<> SupportService::reply(QString ticketId, QString text)
{
    // The limit applies after trimming: 10,000 units plus a trailing newline are accepted, and the
    // newline is not sent.
    const QString message = text.trimmed();
    if (message.isEmpty() || message.size() > kMaxTextLength)
        throw FormatException(u"Invalid reply"_s);
    ApiCallOptions options;
    options.data = Json{{"message", message}};
    QCoro::Task<HttpResponse> request = m_apiClient.patch(ticketPath(ticketId), std::move(options));
    // The answer's body is ignored; returning without an exception is the only sign of success.
    co_await std::move(request);
}

QCoro::Task<QByteArray> SupportService::loadAttachment(QString ticketId, QString attachmentId)
{
    // Both ids pass the segment check. An empty attachment id would otherwise leave a path ending
    // in "/attachments/".
    const QString path = ticketPath(ticketId) + u"/attachments/"_s + idSegment(attachmentId);
    QCoro::Task<HttpResponse> request = m_apiClient.getBytes(path);
    const HttpResponse response = co_await std::move(request);
    co_return requiredBytes(response, u"Invalid attachment"_s);
}

QCoro::Task<QString> SupportService::createTicket(QString category,
                                                  QString subject,
                                                  QString description,
                                                  QString clientRequestId,
                                                  QList<SupportScreenshot> screenshots)
{
    // Trimmed once here, so the text that is validated is the same text that is sent.
    const QString trimmedSubject = subject.trimmed();
    const QString trimmedDescription = description.trimmed();
    if (!validTicketInput(category, trimmedSubject, trimmedDescription, screenshots))
        throw FormatException(u"Invalid ticket input"_s);

    MultipartForm form;
    // Passed on as given, without a check; the caller chooses it.
    form.addField(u"clientRequestId"_s, clientRequestId);
    form.addField(u"category"_s, category);
    form.addField(u"subject"_s, trimmedSubject);
    form.addField(u"description"_s, trimmedDescription);
    for (const SupportScreenshot &shot : std::as_const(screenshots)) {
        // Every screenshot repeats the same field name. The file path stays empty because the
        // content comes from memory.
        form.addFile({.field = u"screenshots"_s,
                      .fileName = shot.name,
                      .contentType = shot.mimeType,
                      .bytes = shot.bytes,
                      .filePath = {}});
    }
    ApiCallOptions options;
    options.data = std::move(form);
    options.bindToSession = true;
    QCoro::Task<HttpResponse> request = m_apiClient.post(kTickets, std::move(options));
    const HttpResponse response = co_await std::move(request);
    const Json *id = JsonRead::find(response.json(), "id");
    // The type test must precede get_ref, which throws the JSON library's own error for a
    // non-string. A failure here comes after the server has answered, so the ticket may already
    // exist.
    if (!id || !id->is_string() || id->get_ref<const std::string &>().empty())
        throw FormatException(u"Invalid ticket id"_s);
    co_return JsonRead::toString(*id);
}
