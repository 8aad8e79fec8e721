#pragma once

#include "features/storage/storage_page_state.h"
#include "features/storage/storage_service.h"

#include "core/json.h"

#include "support/await_task.h"
#include "support/manual_clock.h"
#include "support/session_fixture.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

// A signed-in session in organisation "org-a" (of "org-a" and "org-b"), a storage service on
// its client and a page state on a manual clock. The listing answers with the artifacts set
// per organisation; usage and collections answer at once.
struct StoragePageHarness
{
    static Json artifact(const QString &id,
                         const QString &kind = QStringLiteral("image"),
                         const QString &title = {})
    {
        return Json{{"id", id.toStdString()},
                    {"kind", kind.toStdString()},
                    {"title", (title.isEmpty() ? id : title).toStdString()},
                    {"lifecycleState", "active"},
                    {"updatedAt", "2026-03-04T10:00:00Z"},
                    {"permissions", {{"source", "owner"}, {"manage", true}}}};
    }

    static Json listing(const Json &artifacts, const std::optional<QString> &nextCursor = {})
    {
        Json page = {{"artifacts", artifacts},
                     {"capabilities", {{"upload", true}}},
                     {"nextCursor", nextCursor ? Json(nextCursor->toStdString()) : Json(nullptr)}};
        return page;
    }

    // role is the user's in "org-a".
    explicit StoragePageHarness(bool signIn = true, const QString &role = QStringLiteral("owner"))
    {
        session.setMemberships(Json::array(
            {SessionFixture::membership(
                 QStringLiteral("org-a"), QStringLiteral("organization"), role),
             SessionFixture::membership(QStringLiteral("org-b"), QStringLiteral("organization")),
             // After the organisations, so that signing in provisions nothing.
             SessionFixture::membership(QStringLiteral("personal-1"),
                                        QStringLiteral("personal"))}));
        session.service.route("GET", "/api/artifacts", FakeResponse::json(listing(Json::array())));
        session.service.route(
            "GET",
            "/api/artifacts/storage-usage",
            FakeResponse::json(
                {{"usage", {{"usedBytes", 1024}, {"limitBytes", 4096}, {"percentage", 25}}}}));
        session.service.route("GET",
                              "/api/artifact-collections",
                              FakeResponse::json({{"collections", Json::array()}}));
        if (signIn) {
            session.signIn();
            awaitTask(session.controller->switchOrg(QStringLiteral("org-a")));
        } else {
            session.initialize();
        }
        storage = std::make_unique<StorageService>(*session.client);
        ownedState = std::make_unique<StoragePageState>(*session.controller, *storage, clock);
        state = ownedState.get();
    }

    // Runs the event loop until no listing load is in flight.
    bool settle(int timeoutMs = 5000)
    {
        QTest::qWait(0);
        return QTest::qWaitFor([this] { return !state->loading() && !state->loadingUsage(); },
                               timeoutMs);
    }

    QList<RecordedRequest> listings() const
    {
        return session.service.requests("GET", "/api/artifacts");
    }

    QStringList shownIds() const
    {
        QStringList ids;
        for (const StorageArtifact &artifact : state->artifacts())
            ids.append(artifact.id);
        return ids;
    }

    SessionFixture session;
    ManualClock clock;
    std::unique_ptr<StorageService> storage;
    std::unique_ptr<StoragePageState> ownedState;
    // The harness's own state, or the one of a page that replaced it.
    StoragePageState *state = nullptr;
};
