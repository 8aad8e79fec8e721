#pragma once

#include <QObject>
#include <QString>

// One web sign-in for the "vantle/oauth" channel: started once, it reports exactly one
// outcome through finished().
class WebAuthenticationSession : public QObject
{
    Q_OBJECT

public:
    enum class Outcome {
        // callbackUrl holds the callback exactly as the browser delivered it.
        callback,
        cancelled,
        // Ended by something other than the user's cancellation.
        failed,
        // Could not be started at all.
        startFailed,
    };
    Q_ENUM(Outcome)

    using QObject::QObject;

    virtual void start() = 0;

Q_SIGNALS:
    void finished(WebAuthenticationSession::Outcome outcome, const QString &callbackUrl);
};
