/*
 * Signs in one personal account on a session whose service answers from the "tavvi" area of the
 * fixtures, and opens project workspaces for it. The constructor registers routes and memberships
 * before signing in, then builds the service on the session's client and preferences.
 * openWorkspace reads session and project through that service, pushes the page and returns it
 * once it can be edited; a failure in either ends the run through qFatal.
 */
#pragma once

#include "features/studio/shared/tavvi/tavvi_service.h"
#include "features/studio/tavvi/tavvi_workspace_page.h"
#include "features/studio/tavvi/tavvi_workspace_page_state.h"

#include "core/detached_task.h"
#include "platform/navigation/app_navigator.h"

#include "support/await_task.h"
#include "support/dev_service/tavvi.h"
#include "support/dev_service_fixtures.h"
#include "support/session_fixture.h"
#include "support/test_paths.h"

#include <QTest>

#include <memory>

// A signed-in personal account against the development service's short-drama routes. The
// test target defines KESTRIN_DEV_SERVICE_FIXTURES, the fixture folder.
struct TavviDevAccount
{
    TavviDevAccount()
    {
        DevServiceFixtures fixtures;
        if (!fixtures.load(TestPaths::source(KESTRIN_DEV_SERVICE_FIXTURES)))
            qFatal("%s", qPrintable(fixtures.error()));
        registerTavviDevService(session.service, fixtures.area(QStringLiteral("tavvi")));
        session.setMemberships(Json::array({SessionFixture::membership(
            QStringLiteral("personal-1"), QStringLiteral("personal"))}));
        session.signIn();
        tavvi = std::make_shared<TavviService>(*session.client, *session.preferences);
    }

    // Pushes the workspace of the personal organisation's projectId and waits until it can be
    // edited.
    TavviWorkspacePage *openWorkspace(AppNavigator *navigator, const QString &projectId)
    {
        const QString org = QStringLiteral("personal-1");
        const TavviSession tavviSession = awaitTask(tavvi->session(org));
        const TavviProject project = awaitTask(tavvi->project(org, projectId));
        auto *workspace = new TavviWorkspacePage(project, tavviSession, tavvi, *session.controller);
        runDetached(navigator->push(TavviWorkspacePage::route(workspace)));
        // The second wait starts only when loading has ended, so a slow page may take up to 40
        // seconds in all.
        if (!QTest::qWaitFor([workspace] { return !workspace->state().loading(); }, 20000) ||
            !QTest::qWaitFor([workspace] { return workspace->state().canAuthor(); }, 20000))
            qFatal("the workspace did not load");
        return workspace;
    }

    // Declared before tavvi, which is built on this session's client and preferences: members are
    // destroyed in reverse order.
    SessionFixture session;
    std::shared_ptr<TavviService> tavvi;
};
