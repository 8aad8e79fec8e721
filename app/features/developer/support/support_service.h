#pragma once

#include "core/app_config.h"
#include "core/http/http_headers.h"
#include "features/developer/support/help_article.h"
#include "features/developer/support/help_guide.h"
#include "features/developer/support/support_conversation.h"
#include "features/developer/support/support_screenshot.h"
#include "features/developer/support/support_ticket.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QString>
#include <QUrl>

class ApiClient;

// The client of the help centre and the signed-in user's support tickets. Created once by the
// root; pages borrow it. It keeps no state: every failure is an exception for the caller,
// either a FormatException with a fixed message or the client's ApiRequestException.
class SupportService
{
public:
    static constexpr int kMaxSubjectLength = 160;
    static constexpr int kMaxTextLength = 10'000;
    static constexpr int kMaxScreenshots = 3;
    static constexpr qsizetype kMaxScreenshotBytes = 2 * 1024 * 1024;

    SupportService(ApiClient &apiClient, AppConfig config);

    const AppConfig &config() const { return m_config; }
    // For the help video player, which fetches the video through the client's media cache.
    ApiClient &apiClient() const { return m_apiClient; }

    QCoro::Task<QList<HelpArticle>> loadArticles(QString languageCode);
    QCoro::Task<QList<HelpGuide>> loadGuides(QString languageCode);
    // The absolute URL of a help asset: only the API's own origin, under "/help/".
    QUrl assetUri(const QString &assetPath) const;
    HttpHeaders assetHeaders() const;
    QCoro::Task<QByteArray> loadHelpAsset(QString assetPath);

    QCoro::Task<QList<SupportTicket>> loadTickets(int offset);
    QCoro::Task<SupportConversation> loadTicket(QString ticketId);
    QCoro::Task<> reply(QString ticketId, QString text);
    QCoro::Task<QByteArray> loadAttachment(QString ticketId, QString attachmentId);
    // Bound to the session: a switch of user or organisation before sending fails with
    // "request_scope_changed". Returns the new ticket's id.
    QCoro::Task<QString> createTicket(QString category,
                                      QString subject,
                                      QString description,
                                      QString clientRequestId,
                                      QList<SupportScreenshot> screenshots);

    // "/api/support/tickets/" and the id as one segment; an empty, "." or ".." id fails with
    // "Invalid support id".
    static QString ticketPath(const QString &ticketId);

private:
    ApiClient &m_apiClient;
    AppConfig m_config;
};
