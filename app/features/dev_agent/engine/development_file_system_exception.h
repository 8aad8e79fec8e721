#pragma once

#include "core/file_system_exception.h"

#include <QString>

#include <system_error>

// A file-system operation of the coding agent that failed: the path and the system's message.
class DevelopmentFileSystemException : public FileSystemException
{
public:
    DevelopmentFileSystemException(QString path, QString message);
    DevelopmentFileSystemException(QString path, const std::error_code &error);
};
