/*
 * Translates Qt's application state into the states pages react to and announces each real change
 * once. Platform reports, the quit notice and the test setter all end in apply(), which drops
 * repeats. Once the state is detached, later platform reports are ignored.
 */
#include "core/app_lifecycle.h"

#include <QGuiApplication>
#include <QPointer>

AppLifecycle::AppLifecycle(QObject *parent) : QObject(parent)
{
    QCoreApplication *core = QCoreApplication::instance();
    if (!core)
        return;
    connect(core, &QCoreApplication::aboutToQuit, this, &AppLifecycle::handleAboutToQuit);
    // A windowless test runs on a plain QCoreApplication: qGuiApp would be a bad downcast.
    auto *app = qobject_cast<QGuiApplication *>(core);
    if (!app)
        return;
    // Set directly rather than through apply(): nobody can be connected during construction, so a
    // signal would reach no one.
    m_state = stateFor(QGuiApplication::applicationState());
    connect(app,
            &QGuiApplication::applicationStateChanged,
            this,
            &AppLifecycle::handleApplicationState);
}

AppLifecycle::~AppLifecycle() = default;

AppLifecycle &AppLifecycle::instance()
{
    // Parented to the application, so it goes with it and a later application gets its own.
    static QPointer<AppLifecycle> shared;
    if (!shared)
        shared = new AppLifecycle(QCoreApplication::instance());
    return *shared;
}

AppLifecycle::State AppLifecycle::stateFor(Qt::ApplicationState applicationState)
{
    switch (applicationState) {
    case Qt::ApplicationActive:
        return State::resumed;
    case Qt::ApplicationInactive:
        return State::inactive;
    case Qt::ApplicationSuspended:
        return State::paused;
    case Qt::ApplicationHidden:
        return State::hidden;
    }
    return State::inactive;
}

void AppLifecycle::handleApplicationState(Qt::ApplicationState applicationState)
{
    if (m_state == State::detached)
        return;
    apply(stateFor(applicationState));
}

void AppLifecycle::handleAboutToQuit()
{
    apply(State::detached);
}

void AppLifecycle::setStateForTesting(State state)
{
    apply(state);
}

void AppLifecycle::apply(State state)
{
    if (state == m_state)
        return;
    // Stored before the signal, so a slot that reads state() sees the new value and one that
    // reports the same state again is stopped by the check above.
    m_state = state;
    Q_EMIT stateChanged(m_state);
}
