#pragma once

#include "core/app_exception.h"

// No handler answered a method call: nobody listens on the channel, or the handler
// does not implement the method. Callers that treat a feature as absent catch this.
class MissingHandlerException : public AppException
{
public:
    MissingHandlerException(const QString &channel, const QString &method)
        : AppException(QStringLiteral("No implementation found for method %1 on channel %2")
                           .arg(method, channel))
        , m_channel(channel)
        , m_method(method)
    {}

    const QString &channel() const { return m_channel; }
    const QString &method() const { return m_method; }

private:
    QString m_channel;
    QString m_method;
};
