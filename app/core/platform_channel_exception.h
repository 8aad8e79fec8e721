#pragma once

#include "core/app_exception.h"
#include "core/encodable_value.h"

// The error envelope of a method-channel reply: the peer ran the call and failed it.
class PlatformChannelException : public AppException
{
public:
    PlatformChannelException(QString code, QString message, EncodableValue details = {})
        : AppException(message.isEmpty() ? code : message)
        , m_code(std::move(code))
        , m_message(std::move(message))
        , m_details(std::move(details))
    {}

    const QString &code() const { return m_code; }
    // Null when the peer sent none (the host's errors carry only a code).
    const QString &errorMessage() const { return m_message; }
    const EncodableValue &details() const { return m_details; }

private:
    QString m_code;
    QString m_message;
    EncodableValue m_details;
};
