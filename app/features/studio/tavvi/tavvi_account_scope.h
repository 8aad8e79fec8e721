#pragma once

#include <QString>

class ApiSession;

// The account a Tavvi page works for: the signed-in user's id and the organisation in force
// (the current organisation, else the personal one). Either half may be empty. Two scopes are
// equal when both halves are.
class TavviAccountScope
{
public:
    TavviAccountScope() = default;
    TavviAccountScope(QString userId, QString orgId);

    // The scope of the session as it stands (the session controller, or a test's own).
    static TavviAccountScope of(const ApiSession &session);

    const QString &userId() const { return m_userId; }
    const QString &orgId() const { return m_orgId; }

    bool operator==(const TavviAccountScope &other) const = default;

private:
    QString m_userId;
    QString m_orgId;
};
