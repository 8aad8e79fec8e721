#pragma once

#include "core/app_exception.h"

#include <QString>

#include <system_error>
#include <utility>

// A file-system operation that failed: the path it worked on and the system's message. Some
// callers raise it with a short snake_case code as the message ("media_download_incomplete").
class FileSystemException : public AppException
{
public:
    FileSystemException(QString path, QString message)
        : AppException(std::move(message)), m_path(std::move(path))
    {}
    FileSystemException(QString path, const std::error_code &error)
        : FileSystemException(std::move(path), QString::fromStdString(error.message()))
    {}

    const QString &path() const { return m_path; }

private:
    QString m_path;
};
