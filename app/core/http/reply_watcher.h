#pragma once

#include "core/http/http_exception.h"
#include "core/http/http_request_options.h"

#include "core/async_wakeup.h"

#include <QByteArray>
#include <QNetworkReply>
#include <QPointer>
#include <QTimer>

#include <memory>
#include <optional>

class QTcpSocket;

// Follows one QNetworkReply from the first byte sent to the last byte received: runs the
// connect and send time-outs (Qt has neither), remembers why the reply was aborted (Qt reports
// our cancellation and our timers alike as "operation cancelled") and classifies the end.
// Wakes the coroutine waiting in progressed() whenever there is something new to look at.
class ReplyWatcher : public QObject
{
    Q_OBJECT

public:
    // Takes the reply; it is aborted and deleted with the watcher.
    ReplyWatcher(QNetworkReply *reply, const HttpRequestOptions &options);
    ~ReplyWatcher() override;

    bool hasHeaders() const { return m_hasHeaders; }
    bool isFinished() const { return m_finished; }
    // Set once finished when the reply failed without an answer (or lost one mid-body).
    const std::optional<HttpException> &failure() const { return m_failure; }

    int statusCode() const;
    HttpHeaders headers() const;
    QByteArray takeAvailable();
    qint64 bytesAvailable() const;
    qint64 bytesRead() const { return m_bytesRead; }

    // Aborts the request; the failure's message is the reason when one is given.
    void cancel(const QString &reason = {});

    // co_await progressed(): until headers, bytes or the end arrive.
    AsyncWakeup::Awaiter progressed() { return m_wakeup.wait(); }

    // Classifies a failed reply. A status seen earlier never makes a network failure a bad
    // response: the caller decides that before asking.
    struct Flags
    {
        bool cancelled = false;
        bool connectTimedOut = false;
        bool sendTimedOut = false;
        bool connected = false;
    };
    static HttpException networkError(const QByteArray &method,
                                      const QUrl &url,
                                      QNetworkReply::NetworkError error,
                                      const QString &text,
                                      Flags flags);

private:
    void probeConnection();
    void stopConnectTimers();
    void markConnected();
    bool isTruncated() const;
    void abortWith(bool Flags::*flag);
    void onFinished();

    QPointer<QNetworkReply> m_reply;
    QByteArray m_method;
    QUrl m_url;
    HttpRequestOptions::Timeout m_sendTimeout;
    QTimer m_connectTimer;
    QTimer m_probeTimer;
    std::unique_ptr<QTcpSocket> m_probe;
    QTimer m_sendTimer;
    Flags m_flags;
    bool m_bodySent = false;
    qint64 m_bytesRead = 0;
    bool m_hasHeaders = false;
    bool m_finished = false;
    std::optional<HttpException> m_failure;
    QString m_cancelReason;
    AsyncWakeup m_wakeup;
};
