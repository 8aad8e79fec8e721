/*
 * Keeps the executable and arguments beside the message held by AppException. kExecutableNotFound
 * is more than a text: isExecutableNotFound recognises a missing tool by comparing the message
 * with it.
 */
#include "features/dev_agent/engine/development_process_exception.h"

using namespace Qt::StringLiterals;

const QString DevelopmentProcessException::kExecutableNotFound = u"Executable not found"_s;

DevelopmentProcessException::DevelopmentProcessException(QString executable,
                                                         QStringList arguments,
                                                         QString message)
    : AppException(std::move(message))
    , m_executable(std::move(executable))
    , m_arguments(std::move(arguments))
{}
