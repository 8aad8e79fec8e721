/*
 * Runs npm install for one package and reports failure by exception, so a normal end means npm
 * exited with zero. Progress is announced first, then npm is looked up, then the folder is
 * created; a missing npm therefore leaves no new prefix behind.
 */
#include "features/dev_agent/runtime/development_package_installer.h"

#include "features/dev_agent/dev_agent_texts.h"
#include "features/dev_agent/engine/development_exception.h"
#include "features/dev_agent/engine/development_file_system_exception.h"
#include "features/dev_agent/runtime/development_cli_lookup.h"
#include "features/dev_agent/runtime/development_tool_runner.h"

#include <QDir>

using namespace Qt::StringLiterals;

QCoro::Task<> DevelopmentPackageInstaller::install(Request request,
                                                   DevelopmentRunCancellation *cancellation,
                                                   AppClock &clock)
{
    if (request.onProgress) {
        // Built but not thrown: the exception type fills the label into the text in both
        // languages, which is what the callback needs.
        const DevelopmentException progress =
            DevelopmentException(&DevAgentTexts::installingTool, request.label);
        request.onProgress(progress.english(), progress.chinese());
    }
    const std::optional<QString> npm = DevelopmentCliLookup::npmLauncher();
    if (!npm)
        throw DevelopmentException(&DevAgentTexts::npmRequired);
    // mkpath also succeeds when the folder exists, so a repeated install into the same prefix
    // still reaches npm.
    if (!QDir().mkpath(request.prefix))
        throw DevelopmentFileSystemException(request.prefix, u"Cannot create the folder"_s);
    DevelopmentToolRunner::Options options;
    QCoro::Task<DevelopmentToolRunner::Result> installing =
        DevelopmentToolRunner::run(request.node,
                                   {*npm,
                                    u"install"_s,
                                    u"--prefix"_s,
                                    request.prefix,
                                    u"--ignore-scripts"_s,
                                    u"--no-audit"_s,
                                    u"--no-fund"_s,
                                    request.package},
                                   cancellation,
                                   request.environment,
                                   request.timeout,
                                   options,
                                   clock);
    const DevelopmentToolRunner::Result result = co_await std::move(installing);
    // The label is read after a suspension, which works because request was taken by value and
    // lives in the coroutine's frame.
    if (result.exitCode != 0)
        throw DevelopmentException(&DevAgentTexts::installFailed, request.label);
}
