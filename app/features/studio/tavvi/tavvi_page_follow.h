#pragma once

#include "core/app_lifecycle.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class AuthSessionController;
class TavviScopeWatch;

// What a tool page's state follows from its start: the account it was opened for, recorded
// now, and the application's lifecycle. Made when the page is first shown; stop() ends both.
class TavviPageFollow : public QObject
{
    Q_OBJECT

public:
    TavviPageFollow(AuthSessionController &auth,
                    AppLifecycle &lifecycle,
                    std::function<void()> onScope,
                    std::function<void(AppLifecycle::State)> onLifecycle,
                    QObject *parent);

    // The recorded user is still signed in and the organisation in force is orgId.
    bool holds(const QString &orgId) const;
    void stop();

private:
    AppLifecycle &m_lifecycle;
    TavviScopeWatch *m_watch = nullptr;
    std::optional<QString> m_userId;
};
