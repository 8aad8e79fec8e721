#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>

// Where the hosted authentication client keeps its session between runs: the client's own
// session JSON (tokens, expiry, user) as one text. Failures are thrown to the caller.
class AuthSessionStore
{
public:
    virtual ~AuthSessionStore() = default;

    // Called once by the client when it starts, before it reads the session.
    virtual QCoro::Task<> initialize() = 0;
    virtual QCoro::Task<bool> hasAccessToken() = 0;
    // The stored session JSON, or none.
    virtual QCoro::Task<std::optional<QString>> accessToken() = 0;
    virtual QCoro::Task<> persistSession(QString sessionJson) = 0;
    virtual QCoro::Task<> removePersistedSession() = 0;
};
