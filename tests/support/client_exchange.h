/*
 * Sends one HTTP request, runs the event loop until the reply ends or time runs out, and hands
 * back what arrived as plain values. The reply is destroyed when exchange() returns, so a test
 * works only on the copied result. Check finished first: after a timeout error, status and the
 * headers still hold their defaults.
 */
#pragma once

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTest>

#include <nlohmann/json.hpp>

#include <memory>

// What a test's client saw of one exchange with a fake service, with the body as it arrived
// read by read.
struct ClientExchange
{
    static constexpr int kTimeoutMs = 5000;

    bool finished = false;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QVariant status;
    QByteArray contentType;
    QList<QNetworkReply::RawHeaderPair> headers;
    QList<QByteArray> reads;

    QByteArray body() const { return reads.join(); }
    nlohmann::ordered_json json() const
    {
        // With exceptions off, a body that is not JSON gives a discarded value instead of a throw.
        return nlohmann::ordered_json::parse(body().toStdString(), nullptr, false);
    }
    // A null array when the answer had no such header.
    QByteArray header(QByteArrayView name) const
    {
        for (const auto &[headerName, value] : headers) {
            if (headerName.compare(name, Qt::CaseInsensitive) == 0)
                return value;
        }
        return {};
    }
};

inline ClientExchange exchange(QNetworkAccessManager &manager,
                               const QNetworkRequest &request,
                               const QByteArray &verb = "GET",
                               const QByteArray &body = {})
{
    std::unique_ptr<QNetworkReply> reply(manager.sendCustomRequest(request, verb, body));
    ClientExchange result;
    QObject::connect(reply.get(), &QNetworkReply::readyRead, reply.get(), [&result, &reply] {
        const QByteArray bytes = reply->readAll();
        if (!bytes.isEmpty())
            result.reads.append(bytes);
    });
    QSignalSpy finished(reply.get(), &QNetworkReply::finished);
    // A reply that has already finished will not signal again, so waiting for it would use up the
    // whole timeout. On a timeout the pieces read so far are still returned.
    if (!reply->isFinished() && !finished.wait(ClientExchange::kTimeoutMs))
        return result;
    // Picks up bytes that no readyRead handler took, so that body() is complete.
    if (const QByteArray rest = reply->readAll(); !rest.isEmpty())
        result.reads.append(rest);
    result.finished = true;
    result.error = reply->error();
    result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    result.contentType = reply->rawHeader("Content-Type");
    result.headers = reply->rawHeaderPairs();
    return result;
}

inline ClientExchange get(QNetworkAccessManager &manager, const QUrl &url)
{
    return exchange(manager, QNetworkRequest(url));
}

inline void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    // A failed check returns from this helper only; the calling test carries on.
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(content), content.size());
}
