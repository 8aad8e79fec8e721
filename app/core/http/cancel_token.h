#pragma once

#include <QObject>

#include <memory>

// Cancels the requests that carry it. Shared: the caller keeps one reference to cancel
// with, each request attempt holds another. Cancelling twice is harmless.
class CancelToken : public QObject
{
    Q_OBJECT

public:
    static std::shared_ptr<CancelToken> create();

    void cancel();
    bool isCancelled() const { return m_cancelled; }

Q_SIGNALS:
    void cancelled();

private:
    CancelToken() = default;

    bool m_cancelled = false;
};
