/*
 * Serves as a session whose values and refresh result a test sets directly. The first caller of
 * refreshSession() does the refresh and publishes it in m_inFlight; callers that arrive meanwhile
 * poll that shared record and return its result. The token changes before the record is marked
 * done, so a waiting caller already finds the new one.
 */
#pragma once

#include "core/api/api_session.h"

#include <QCoroTimer>

#include <chrono>
#include <memory>
#include <optional>

// A session for API client tests: plain fields, and a refresh that takes a moment, succeeds
// or fails as told and is shared by overlapping callers like the real controller's.
class FakeApiSession : public ApiSession
{
public:
    QString user = QStringLiteral("user-1");
    QString token = QStringLiteral("old");
    QString currentOrg = QStringLiteral("org-current");
    QString personalOrg = QStringLiteral("org-personal");
    bool refreshSucceeds = true;
    QString refreshedToken = QStringLiteral("new");
    std::chrono::milliseconds refreshDelay{100};
    // Counts refreshes begun, not calls: a caller that joins one in flight adds nothing.
    int refreshCount = 0;

    QString userId() const override { return user; }
    QString accessToken() const override { return token; }
    QString currentOrgId() const override { return currentOrg; }
    QString personalOrgId() const override { return personalOrg; }

    QCoro::Task<bool> refreshSession() override
    {
        if (m_inFlight) {
            // This copy keeps the record alive after the first caller has reset m_inFlight.
            const std::shared_ptr<Refresh> shared = m_inFlight;
            while (!shared->done)
                co_await QCoro::sleepFor(std::chrono::milliseconds(5));
            co_return shared->result;
        }
        ++refreshCount;
        const auto refresh = std::make_shared<Refresh>();
        // Set before the first suspension, or an overlapping caller would start a second refresh.
        m_inFlight = refresh;
        co_await QCoro::sleepFor(refreshDelay);
        if (refreshSucceeds)
            token = refreshedToken;
        refresh->result = refreshSucceeds;
        refresh->done = true;
        m_inFlight.reset();
        co_return refresh->result;
    }

private:
    struct Refresh
    {
        bool done = false;
        bool result = false;
    };
    std::shared_ptr<Refresh> m_inFlight;
};
