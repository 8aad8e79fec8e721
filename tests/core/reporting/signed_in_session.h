#pragma once

#include "support/await_task.h"
#include "support/session_fixture.h"

// The session fixture with a personal organisation "org-p" and a shared one "org-s" (where
// the user is a member), started and signed out until signIn().
struct SignedInSession : SessionFixture
{
    SignedInSession()
    {
        setMemberships(Json::array({membership(QStringLiteral("org-p"), QStringLiteral("personal")),
                                    membership(QStringLiteral("org-s"),
                                               QStringLiteral("organization"),
                                               QStringLiteral("member"))}));
        initialize();
    }
};
