#include "core/http/reply_watcher.h"

#include <QMetaEnum>
#include <QTcpSocket>

#include <algorithm>

namespace {

// Failures of the connection itself (refused, reset, timed out, cancelled, TLS, a body that
// could not be decoded). Every other error Qt reports with a status is derived from that
// status, and the reply then carries a real answer.
bool isTransportError(QNetworkReply::NetworkError error)
{
    const int code = int(error);
    return (code >= 1 && code <= 99) || error == QNetworkReply::ProtocolFailure;
}

QString errorName(QNetworkReply::NetworkError error)
{
    const char *key = QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(int(error));
    return QStringLiteral("QNetworkReply::") +
           (key ? QString::fromLatin1(key) : QString::number(int(error)));
}

} // namespace

ReplyWatcher::ReplyWatcher(QNetworkReply *reply, const HttpRequestOptions &options)
    : m_reply(reply)
    , m_method(options.method)
    , m_url(reply->request().url())
    , m_sendTimeout(options.sendTimeout)
    , m_bodySent(std::holds_alternative<std::monostate>(options.body))
{
    m_connectTimer.setSingleShot(true);
    m_sendTimer.setSingleShot(true);
    connect(
        &m_connectTimer, &QTimer::timeout, this, [this] { abortWith(&Flags::connectTimedOut); });
    connect(&m_sendTimer, &QTimer::timeout, this, [this] { abortWith(&Flags::sendTimedOut); });

    // Every body goes as a one-shot device (see OneShotUpload), whose total Qt does not
    // know: the content-length tells it.
    const qint64 bodyLength =
        reply->request().header(QNetworkRequest::ContentLengthHeader).toLongLong();
    // Qt 6.4 tells requestSent with the first body byte, or over https once encrypted; a
    // request whose one-shot body is empty goes over plain http without any sign before the
    // answer. For it, halfway to the first limit that can end it (ours or Qt's inactivity
    // limit), a second connection to the same server shows whether it takes connections.
    const bool silentUntilAnswered = bodyLength == 0 && m_url.scheme() != u"https";
    if (options.connectTimeout) {
        m_connectTimer.start(*options.connectTimeout);
        if (silentUntilAnswered) {
            std::chrono::milliseconds limit = *options.connectTimeout;
            if (const int inactivity = reply->request().transferTimeout(); inactivity > 0)
                limit = std::min(limit, std::chrono::milliseconds(inactivity));
            m_probeTimer.setSingleShot(true);
            connect(&m_probeTimer, &QTimer::timeout, this, &ReplyWatcher::probeConnection);
            m_probeTimer.start(limit / 2);
        }
    } else if (silentUntilAnswered) {
        // Nothing to time, and Qt's inactivity limit covers the connection too.
        m_flags.connected = true;
    }

    connect(reply, &QNetworkReply::encrypted, this, &ReplyWatcher::markConnected);
    connect(reply, &QNetworkReply::requestSent, this, &ReplyWatcher::markConnected);
    // Progress can come before requestSent; it only tells how much of the body is out.
    connect(reply, &QNetworkReply::uploadProgress, this, [this, bodyLength](qint64 sent, qint64) {
        if (sent <= 0)
            return;
        if (sent >= bodyLength) {
            m_bodySent = true;
            m_sendTimer.stop();
        } else if (m_sendTimer.isActive()) {
            m_sendTimer.start(*m_sendTimeout);
        }
    });
    connect(reply, &QNetworkReply::metaDataChanged, this, [this] {
        markConnected();
        m_bodySent = true;
        m_sendTimer.stop();
        if (!m_hasHeaders && statusCode() > 0) {
            m_hasHeaders = true;
            m_wakeup.wake();
        }
    });
    connect(reply, &QNetworkReply::readyRead, this, [this] {
        markConnected();
        m_wakeup.wake();
    });
    connect(reply, &QNetworkReply::finished, this, &ReplyWatcher::onFinished);
    // The manager went away under the reply: nothing more will come.
    connect(reply, &QObject::destroyed, this, [this] {
        if (m_finished)
            return;
        m_flags.cancelled = true;
        m_finished = true;
        m_failure = networkError(m_method,
                                 m_url,
                                 QNetworkReply::OperationCanceledError,
                                 QStringLiteral("The transport was closed"),
                                 m_flags);
        m_wakeup.wake();
    });
}

ReplyWatcher::~ReplyWatcher()
{
    if (!m_reply)
        return;
    disconnect(m_reply, nullptr, this, nullptr);
    if (!m_reply->isFinished())
        m_reply->abort();
    // Never delete a reply inside one of its own signals.
    m_reply->deleteLater();
}

int ReplyWatcher::statusCode() const
{
    return m_reply ? m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() : 0;
}

HttpHeaders ReplyWatcher::headers() const
{
    HttpHeaders headers;
    if (!m_reply)
        return headers;
    for (const auto &[name, value] : m_reply->rawHeaderPairs())
        headers.append(QString::fromLatin1(name).toLower(), QString::fromUtf8(value));
    return headers;
}

QByteArray ReplyWatcher::takeAvailable()
{
    if (!m_reply)
        return {};
    QByteArray bytes = m_reply->readAll();
    m_bytesRead += bytes.size();
    return bytes;
}

bool ReplyWatcher::isTruncated() const
{
    // Qt 6.4 now and then reports an answer whose connection closed early as complete, so
    // the announced length is checked here. Compressed bodies are decoded by Qt and cannot be
    // compared with the length on the wire.
    if (m_method == "HEAD" || !m_reply)
        return false;
    const int status = statusCode();
    if (status == 204 || status == 304 || (status >= 100 && status < 200))
        return false;
    const QByteArray encoding = m_reply->rawHeader("content-encoding").trimmed().toLower();
    if (!encoding.isEmpty() && encoding != "identity")
        return false;
    // A chunked body ignores any length it also announces.
    if (m_reply->rawHeader("transfer-encoding").toLower().contains("chunked"))
        return false;
    bool ok = false;
    const qint64 announced = m_reply->rawHeader("content-length").trimmed().toLongLong(&ok);
    return ok && m_bytesRead + m_reply->bytesAvailable() < announced;
}

qint64 ReplyWatcher::bytesAvailable() const
{
    return m_reply ? m_reply->bytesAvailable() : 0;
}

void ReplyWatcher::cancel(const QString &reason)
{
    m_cancelReason = reason;
    abortWith(&Flags::cancelled);
}

void ReplyWatcher::probeConnection()
{
    if (m_flags.connected || m_finished)
        return;
    m_probe = std::make_unique<QTcpSocket>();
    connect(m_probe.get(), &QTcpSocket::connected, this, [this] {
        // The server accepts connections: the answer is merely slow in coming.
        markConnected();
    });
    m_probe->connectToHost(m_url.host(), quint16(m_url.port(80)));
}

void ReplyWatcher::stopConnectTimers()
{
    m_connectTimer.stop();
    m_probeTimer.stop();
    if (m_probe) {
        m_probe->disconnect(this);
        m_probe->abort();
        m_probe.release()->deleteLater();
    }
}

void ReplyWatcher::markConnected()
{
    if (m_flags.connected)
        return;
    m_flags.connected = true;
    stopConnectTimers();
    if (m_sendTimeout && !m_bodySent)
        m_sendTimer.start(*m_sendTimeout);
}

void ReplyWatcher::abortWith(bool Flags::*flag)
{
    if (m_finished || !m_reply)
        return;
    m_flags.*flag = true;
    stopConnectTimers();
    m_sendTimer.stop();
    m_reply->abort();
}

void ReplyWatcher::onFinished()
{
    if (m_finished)
        return;
    stopConnectTimers();
    m_sendTimer.stop();
    QNetworkReply::NetworkError error = m_reply->error();
    QString errorText = m_reply->errorString();
    if (error == QNetworkReply::ContentReSendError) {
        // Qt wanted to send the request again after the connection closed before any answer
        // byte, and its one-shot body refused (see OneShotUpload).
        error = QNetworkReply::RemoteHostClosedError;
        errorText = QStringLiteral("The connection closed before an answer arrived");
    }
    const bool answered = statusCode() > 0 && !isTransportError(error);
    const int status = statusCode();
    if (answered && error != QNetworkReply::NoError && status >= 200 && status < 300) {
        // A success status whose body Qt could not read to the end, such as one its decoder
        // refused (an inflated body many times its compressed size): the body is broken.
        m_failure = HttpException(HttpFailureKind::connectionError,
                                  m_method,
                                  m_url,
                                  errorText,
                                  HttpFailureCause{errorName(error), errorText});
    } else if (answered && error == QNetworkReply::NoError && isTruncated()) {
        m_failure =
            HttpException(HttpFailureKind::connectionError,
                          m_method,
                          m_url,
                          QStringLiteral("The connection closed before the whole answer arrived"),
                          HttpFailureCause{QStringLiteral("QNetworkReply::RemoteHostClosedError"),
                                           QStringLiteral("short body")});
    } else if (!answered) {
        const QString text =
            m_flags.cancelled && !m_cancelReason.isEmpty() ? m_cancelReason : errorText;
        m_failure = networkError(m_method, m_url, error, text, m_flags);
    } else if (!m_hasHeaders) {
        m_hasHeaders = true;
    }
    m_finished = true;
    m_wakeup.wake();
}

HttpException ReplyWatcher::networkError(const QByteArray &method,
                                         const QUrl &url,
                                         QNetworkReply::NetworkError error,
                                         const QString &text,
                                         Flags flags)
{
    HttpFailureKind kind = HttpFailureKind::connectionError;
    if (flags.cancelled)
        kind = HttpFailureKind::cancel;
    else if (flags.connectTimedOut)
        kind = HttpFailureKind::connectionTimeout;
    else if (flags.sendTimedOut)
        kind = HttpFailureKind::sendTimeout;
    else if (error == QNetworkReply::SslHandshakeFailedError)
        kind = HttpFailureKind::badCertificate;
    else if (error == QNetworkReply::TimeoutError)
        kind = HttpFailureKind::receiveTimeout;
    else if (error == QNetworkReply::OperationCanceledError)
        // Nobody here aborted it, so Qt's inactivity timer did: a silence before the
        // connection was up is a connect time-out, after it a receive time-out.
        kind =
            flags.connected ? HttpFailureKind::receiveTimeout : HttpFailureKind::connectionTimeout;
    return HttpException(kind, method, url, text, HttpFailureCause{errorName(error), text});
}
