#pragma once

#include <QCoroTask>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// Runs git for the project snapshots: the development search path's git, with
// "-c core.fsmonitor=false -c core.quotePath=false" first and an environment of its own
// (DevelopmentEnvironment::git), to its end.
class DevelopmentGit
{
public:
    struct Result
    {
        int exitCode = 0;
        QString output;
        QString error;
        // output without surrounding white space.
        QString trimmedOutput() const { return output.trimmed(); }
    };

    // Exit code 0 succeeds, 1 too with allowExitOne; anything else throws the "Git could not
    // complete" DevelopmentException with git's trimmed standard error as details. A missing
    // git is the "Executable not found" DevelopmentProcessException.
    static QCoro::Task<Result> run(QString workingDirectory,
                                   QStringList arguments,
                                   bool allowExitOne,
                                   QProcessEnvironment application);
};
