#pragma once

#include <QCoroTask>
#include <QString>

// Starts work that nobody awaits (from a click, a timer, a signal). An exception escaping
// a detached coroutine would end the process, so every one is caught here and reported
// through the debug printer with the label what.
void runDetached(QCoro::Task<> task, const QString &what = {});

template <typename T> void runDetached(QCoro::Task<T> task, const QString &what = {})
{
    runDetached(
        [](QCoro::Task<T> inner) -> QCoro::Task<> {
            co_await std::move(inner);
        }(std::move(task)),
        what);
}
