#pragma once

#include <QObject>

// The application's lifecycle as the platform reports it, for pages that pause work in the
// background (camera, polling, update checks).
class AppLifecycle : public QObject
{
    Q_OBJECT

public:
    enum class State { resumed, inactive, paused, hidden, detached };
    Q_ENUM(State)

    // Follows the running QGuiApplication, when there is one.
    explicit AppLifecycle(QObject *parent = nullptr);
    ~AppLifecycle() override;

    // One per application, owned by it.
    static AppLifecycle &instance();

    static State stateFor(Qt::ApplicationState applicationState);

    State state() const { return m_state; }

    // What the platform reported; connected to QGuiApplication::applicationStateChanged.
    // Ignored once detached: the application is going away.
    void handleApplicationState(Qt::ApplicationState applicationState);
    // The application is about to quit.
    void handleAboutToQuit();

    void setStateForTesting(State state);

Q_SIGNALS:
    void stateChanged(AppLifecycle::State state);

private:
    void apply(State state);

    State m_state = State::resumed;
};
