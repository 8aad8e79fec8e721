#pragma once

#include <QObject>
#include <QString>

#include <memory>

// Cancels the requests that carry it. Shared: the caller keeps one reference to cancel
// with, each request attempt holds another. Cancelling twice is harmless.
class CancelToken : public QObject
{
    Q_OBJECT

public:
    static std::shared_ptr<CancelToken> create();

    // The reason becomes the message of the requests' cancellation failure.
    void cancel(const QString &reason = {});
    bool isCancelled() const { return m_cancelled; }
    const QString &reason() const { return m_reason; }

Q_SIGNALS:
    void cancelled();

private:
    CancelToken() = default;

    bool m_cancelled = false;
    QString m_reason;
};
