/*
 * Hands the path, with either a message or the std::error_code of the failed call, straight to
 * FileSystemException and adds no state of its own.
 */
#include "features/dev_agent/engine/development_file_system_exception.h"

DevelopmentFileSystemException::DevelopmentFileSystemException(QString path, QString message)
    : FileSystemException(std::move(path), std::move(message))
{}

DevelopmentFileSystemException::DevelopmentFileSystemException(QString path,
                                                               const std::error_code &error)
    : FileSystemException(std::move(path), error)
{}
