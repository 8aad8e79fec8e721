#pragma once

#include <QPointer>
#include <QWidget>

class ApiClient;
class AppLifecycle;
class AppClock;
class AuthSessionController;
class LegalConsentScreen;
class LegalConsentState;
class QStackedLayout;

// Holds the whole signed-in application until the user has accepted the outstanding legal
// documents. Consent is checked for every new user and on every return to the foreground;
// while a check runs or after it failed (retried silently after 30 s) the gate is
// transparent. While it blocks, the wrapped content stays in place but hidden: not painted,
// not reachable by mouse, Tab or its shortcuts, and no back navigation reaches it. A view over
// its LegalConsentState, which makes the calls.
class LegalConsentGate : public QWidget
{
    Q_OBJECT

public:
    // The session, the client, the clock and the lifecycle outlive the gate.
    LegalConsentGate(AuthSessionController &session, ApiClient &api, QWidget *parent = nullptr);
    LegalConsentGate(AuthSessionController &session,
                     ApiClient &api,
                     AppClock &clock,
                     AppLifecycle &lifecycle,
                     QWidget *parent = nullptr);
    ~LegalConsentGate() override;

    // The wrapped content, reparented into the gate; the previous content is deleted.
    void setChild(QWidget *child);
    QWidget *child() const { return m_child; }

    bool isBlocking() const;
    // Null until consent first blocked.
    LegalConsentScreen *screen() const { return m_screen; }

private:
    void rebuild();
    void ensureScreen();

    LegalConsentState *m_state = nullptr;
    QPointer<QWidget> m_child;
    LegalConsentScreen *m_screen = nullptr;
    QStackedLayout *m_stack = nullptr;
};
