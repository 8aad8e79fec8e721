#include "core/detached_task.h"

#include "core/debug_printer.h"

#include <exception>

namespace {

QCoro::Task<> guarded(QCoro::Task<> task, QString what)
{
    const QString label = what.isEmpty() ? QStringLiteral("task") : what;
    try {
        co_await std::move(task);
    } catch (const std::exception &error) {
        debugPrint(
            QStringLiteral("[task] %1 failed: %2").arg(label, QString::fromUtf8(error.what())));
    } catch (...) {
        debugPrint(QStringLiteral("[task] %1 failed").arg(label));
    }
}

} // namespace

void runDetached(QCoro::Task<> task, const QString &what)
{
    // QCoro runs a task to its end even when its Task object is dropped.
    guarded(std::move(task), what);
}
