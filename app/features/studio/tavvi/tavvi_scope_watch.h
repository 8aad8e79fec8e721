#pragma once

#include "features/studio/tavvi/tavvi_account_scope.h"

#include <QObject>
#include <QPointer>

class ApiSession;
class AuthSessionController;
struct TavviSession;

// Follows the account scope of a Tavvi page: records it when made, and emits changed() only
// when a notification of the session leaves a pair that differs from the last one seen.
class TavviScopeWatch : public QObject
{
    Q_OBJECT

public:
    explicit TavviScopeWatch(AuthSessionController &controller, QObject *parent = nullptr);
    // Over any session whose notifier announces its changes with a changed() signal.
    TavviScopeWatch(const ApiSession &session, QObject &notifier, QObject *parent = nullptr);

    // The scope when the watch was made.
    const TavviAccountScope &recorded() const { return m_recorded; }
    // The scope of the last notification (the recorded one before any).
    const TavviAccountScope &last() const { return m_last; }
    // The scope now; empty once the session is gone.
    TavviAccountScope current() const;

    // True while the recorded user is signed in and the organisation in force is the
    // session's: the page's data belongs to the account on screen.
    bool validFor(const TavviSession &session) const;

Q_SIGNALS:
    void changed();

private Q_SLOTS:
    void recheck();

private:
    const ApiSession *m_session;
    QPointer<QObject> m_notifier;
    TavviAccountScope m_recorded;
    TavviAccountScope m_last;
};
