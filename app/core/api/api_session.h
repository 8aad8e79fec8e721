#pragma once

#include <QCoroTask>
#include <QString>

// What the API client reads from the signed-in session at every attempt. The session
// controller implements it; tests use a small fake.
class ApiSession
{
public:
    virtual ~ApiSession() = default;

    // Empty when nobody is signed in.
    virtual QString userId() const = 0;
    virtual QString accessToken() const = 0;
    virtual QString currentOrgId() const = 0;
    virtual QString personalOrgId() const = 0;
    // Refreshes the tokens; true on success. Overlapping calls share one refresh.
    virtual QCoro::Task<bool> refreshSession() = 0;

    // The organisation of a request: the current one, else the personal one.
    QString effectiveOrgId() const
    {
        const QString current = currentOrgId();
        return current.isEmpty() ? personalOrgId() : current;
    }
};
