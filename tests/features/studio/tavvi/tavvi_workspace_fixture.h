#pragma once

#include "tavvi_service_fixture.h"

#include "features/studio/tavvi/tavvi_workspace_page_state.h"
#include "features/studio/tavvi/tavvi_workspace_ui.h"

#include "core/app_lifecycle.h"
#include "core/strings/app_strings.h"

#include "support/dev_service_fixtures.h"
#include "support/manual_clock.h"
#include "support/session_fixture.h"
#include "support/test_paths.h"

#include <QTest>

#include <memory>

// Answers each question with the next prepared answer (true once they run out) and keeps what
// it was asked and shown.
class TavviAnsweringUi final : public TavviWorkspaceUi
{
public:
    QCoro::Task<bool> confirm(QString title, QString body, QString, QString) override
    {
        questions.append(title);
        bodies.append(body);
        co_return answers.isEmpty() ? true : answers.takeFirst();
    }
    void showInfo(QString message) override { infos.append(message); }
    void showError(QString message) override { errors.append(message); }

    QList<bool> answers;
    QStringList questions;
    QStringList bodies;
    QStringList errors;
    QStringList infos;
};

// A workspace state on the fixture project against the development service, signed in to
// a personal organisation.
struct TavviWorkspaceFixture
{
    static constexpr char kProjectPath[] = "/api/studio/tavvi/web/projects/dev-tavvi-lantern";
    static constexpr char kJobsPath[] = "/api/studio/tavvi/web/projects/dev-tavvi-lantern/jobs";

    TavviWorkspaceFixture()
    {
        DevServiceFixtures fixtures;
        if (!fixtures.load(TestPaths::source(KESTRIN_DEV_SERVICE_FIXTURES)))
            qFatal("fixtures: %s", qPrintable(fixtures.error()));
        fixtures.applyTo(tavvi.service);
        account.setMemberships(Json::array({SessionFixture::membership(
            QStringLiteral("personal-1"), QStringLiteral("personal"))}));
        account.signIn();
        lifecycle.setStateForTesting(AppLifecycle::State::resumed);
    }

    // The state after its first refresh; readOnly as the session's flag.
    TavviWorkspacePageState &start(bool readOnly = false)
    {
        const HttpResponse response =
            awaitTask(tavvi.client->get(QString::fromLatin1(kProjectPath)));
        const TavviProject project = TavviProject::fromJson(response.json().at("project"));
        if (readOnly) {
            // Every later session answer keeps the role, so a refresh does not lift it.
            const QString path = QStringLiteral("/api/studio/tavvi/session");
            Json answer = awaitTask(tavvi.client->get(path)).json();
            answer["role"] = "readonly";
            answer["orgId"] = "personal-1";
            tavvi.service.route("GET", path, FakeResponse::json(answer));
        }
        const TavviSession session = awaitTask(tavvi.tavvi->session(QStringLiteral("personal-1")));
        state = std::make_unique<TavviWorkspacePageState>(
            project,
            session,
            TavviWorkspacePageState::Dependencies{.service = *tavvi.tavvi,
                                                  .auth = *account.controller,
                                                  .reports = nullptr,
                                                  .lifecycle = lifecycle,
                                                  .clock = clock,
                                                  .ui = ui,
                                                  .strings = AppStrings::english()});
        state->start();
        if (!QTest::qWaitFor([this] { return !state->loading(); }))
            qFatal("the first refresh did not end");
        return *state;
    }

    QList<RecordedRequest> saves() const { return tavvi.service.requests("PUT", kProjectPath); }
    // The job list answers jobs from now on.
    void answerJobs(const Json &jobs)
    {
        tavvi.service.route("GET", kJobsPath, FakeResponse::json({{"jobs", jobs}}));
    }

    TavviServiceFixture tavvi;
    SessionFixture account;
    ManualClock clock;
    AppLifecycle lifecycle;
    TavviAnsweringUi ui;
    std::unique_ptr<TavviWorkspacePageState> state;
};
