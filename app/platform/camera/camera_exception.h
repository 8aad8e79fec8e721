#pragma once

#include "core/app_exception.h"

// A failure of the camera, with a code callers choose their text by ("NoCamera",
// "CameraAccessDenied", "EmptyCapture", ...) and a description for the log.
class CameraException : public AppException
{
public:
    CameraException(QString code, QString description)
        : AppException(std::move(description)), m_code(std::move(code))
    {}

    const QString &code() const { return m_code; }
    const QString &description() const { return message(); }

private:
    QString m_code;
};
