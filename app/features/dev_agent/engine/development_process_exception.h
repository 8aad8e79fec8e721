#pragma once

#include "core/app_exception.h"

#include <QString>
#include <QStringList>

// A child process of the coding agent that could not run: its tool was not found
// (kExecutableNotFound) or it failed to start. Callers that expect a missing tool recognise
// it by this type and show their own message.
class DevelopmentProcessException : public AppException
{
public:
    static const QString kExecutableNotFound; // "Executable not found"

    DevelopmentProcessException(QString executable, QStringList arguments, QString message);

    const QString &executable() const { return m_executable; }
    const QStringList &arguments() const { return m_arguments; }
    bool isExecutableNotFound() const { return message() == kExecutableNotFound; }

private:
    QString m_executable;
    QStringList m_arguments;
};
