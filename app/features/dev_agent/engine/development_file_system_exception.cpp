#include "features/dev_agent/engine/development_file_system_exception.h"

DevelopmentFileSystemException::DevelopmentFileSystemException(QString path, QString message)
    : AppException(std::move(message)), m_path(std::move(path))
{}

DevelopmentFileSystemException::DevelopmentFileSystemException(QString path,
                                                               const std::error_code &error)
    : DevelopmentFileSystemException(std::move(path), QString::fromStdString(error.message()))
{}
