/*
 * Holds back the application's quit until the registered blockers have finished or run out of
 * time. The last window closing and a Quit event both lead to requestQuit(), which awaits
 * finishBlockers(), sets m_released and calls m_quit; the event filter then lets the gate's own
 * Quit pass. install() must run after the QGuiApplication exists, otherwise it does nothing.
 */
#include "core/app_quit_gate.h"

#include "core/detached_task.h"
#include "core/finished_within.h"
#include "core/shared_task.h"

#include <QEvent>
#include <QGuiApplication>

#include <vector>

using namespace Qt::StringLiterals;

AppQuitGate::AppQuitGate(AppClock &clock, QObject *parent)
    : QObject(parent), m_clock(clock), m_quit(&QCoreApplication::quit)
{}

AppQuitGate::~AppQuitGate() = default;

AppQuitGate &AppQuitGate::instance()
{
    static AppQuitGate gate;
    return gate;
}

void AppQuitGate::install()
{
    auto *application = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    if (!application)
        return;
    QGuiApplication::setQuitOnLastWindowClosed(false);
    connect(application, &QGuiApplication::lastWindowClosed, this, &AppQuitGate::requestQuit);
    application->installEventFilter(this);
}

void AppQuitGate::add(QObject *owner, Blocker blocker, std::chrono::milliseconds limit)
{
    m_blockers.removeIf([](const Entry &entry) { return !entry.owner; });
    m_blockers.append({owner, std::move(blocker), limit});
    connect(owner, &QObject::destroyed, this, [this](QObject *gone) {
        // An owner's QPointer already reads null when destroyed is emitted, so the null test is
        // what finds its entries.
        m_blockers.removeIf(
            [gone](const Entry &entry) { return !entry.owner || entry.owner == gone; });
    });
}

QCoro::Task<> AppQuitGate::finishBlockers()
{
    std::vector<QCoro::Task<bool>> waits;
    // Started together, so the slowest blocker alone sets how long quitting takes.
    for (const Entry &entry : std::as_const(m_blockers)) {
        if (!entry.owner)
            continue;
        waits.push_back(finishedWithin(SharedTask<void>(entry.blocker()), entry.limit, m_clock));
    }
    // Awaited in turn although all are running: limits of 2 s and 5 s end after at most about 5 s,
    // not 7.
    for (QCoro::Task<bool> &wait : waits)
        co_await std::move(wait);
}

void AppQuitGate::requestQuit()
{
    if (m_quitting)
        return;
    m_quitting = true;
    runDetached(
        [](AppQuitGate *gate) -> QCoro::Task<> {
            co_await gate->finishBlockers();
            // Must come before m_quit(), or the filter would swallow the gate's own Quit event
            // while m_quitting turns away further requests.
            gate->m_released = true;
            gate->m_quit();
        }(this),
        u"quit after the blockers"_s);
}

bool AppQuitGate::eventFilter(QObject *watched, QEvent *event)
{
    // A quit asked of the application (a menu's Quit) waits for the blockers like a closed window.
    if (event->type() == QEvent::Quit && watched == QCoreApplication::instance() && !m_released) {
        requestQuit();
        return true;
    }
    return QObject::eventFilter(watched, event);
}
