#pragma once

#include "tavvi_fake_workspace_ui.h"
#include "tavvi_service_fixture.h"
#include "tavvi_test_support.h"

#include "features/studio/shared/tavvi/tavvi_versions.h"
#include "features/studio/tavvi/tavvi_workspace_page_state.h"

#include "core/app_lifecycle.h"
#include "core/reporting/reported_content_controller.h"
#include "core/strings/app_strings.h"

#include "support/dev_service_fixtures.h"
#include "support/manual_clock.h"
#include "support/session_fixture.h"
#include "support/test_paths.h"

#include <QTest>

#include <memory>

// The workspace state of the fixture project against the fake service with the development
// fixtures, a signed-in account, a manual clock and a fake screen. The job list answers what
// answerJobs last set; the state is made by makeState or started.
struct TavviWorkspaceFixture
{
    static inline const QString kOrg = QStringLiteral("personal-1");
    static constexpr char kProjectPath[] = "/api/studio/tavvi/web/projects/dev-tavvi-lantern";
    static constexpr char kJobsPath[] = "/api/studio/tavvi/web/projects/dev-tavvi-lantern/jobs";

    TavviWorkspaceFixture()
    {
        DevServiceFixtures fixtures;
        if (!fixtures.load(TestPaths::source(KESTRIN_DEV_SERVICE_FIXTURES)))
            qFatal("dev-service fixtures: %s", qPrintable(fixtures.error()));
        fixtures.applyTo(tavvi.service);
        account.setMemberships(Json::array(
            {SessionFixture::membership(kOrg, QStringLiteral("personal")),
             SessionFixture::membership(QStringLiteral("org-b"), QStringLiteral("team"))}));
        account.signIn();
        // Offscreen, the application does not start out active.
        lifecycle.setStateForTesting(AppLifecycle::State::resumed);
        answerJobs({});
        version = tavviVersionId(TavviProject::fromJson(projectEntry()).document);
    }

    // The path of a job command of the fixture project.
    static QString jobPath(const QString &jobId, const QString &command)
    {
        return QStringLiteral("/api/studio/tavvi/projects/dev-tavvi-lantern/jobs/") + jobId + u'/' +
               command;
    }

    Json projectEntry() const
    {
        const HttpResponse response =
            awaitTask(tavvi.client->get(QString::fromLatin1(kProjectPath)));
        return response.json().at("project");
    }

    // A job of episode 1 in the project's current version, with extra fields over it.
    Json job(const char *id, const char *kind, const char *status, Json extra = {}) const
    {
        Json entry = {{"id", id},
                      {"kind", kind},
                      {"status", status},
                      {"episodeNumber", 1},
                      {"episodeVersionId", version.toStdString()}};
        if (extra.is_object()) {
            for (auto field = extra.begin(); field != extra.end(); ++field)
                entry[field.key()] = field.value();
        }
        return entry;
    }

    void answerJobs(const QList<Json> &jobs)
    {
        Json list = Json::array();
        for (const Json &entry : jobs)
            list.push_back(entry);
        tavvi.service.route("GET", kJobsPath, FakeResponse::json({{"jobs", list}}));
    }

    QList<RecordedRequest> saves() const { return tavvi.service.requests("PUT", kProjectPath); }

    // Saving answers the fixture project at version 4.
    void answerSaves()
    {
        Json saved = projectEntry();
        saved["version"] = 4;
        tavvi.service.route("PUT", kProjectPath, FakeResponse::json({{"project", saved}}));
    }

    // A hidden list that loads at once, empty.
    void withReports()
    {
        reports = std::make_unique<ReportedContentController>(
            *account.controller,
            tavvi.service.baseUrl(),
            *account.preferences,
            []() -> QCoro::Task<QStringList> { co_return {}; });
        ui.reported = reports.get();
    }

    void makeState()
    {
        const TavviProject project = TavviProject::fromJson(projectEntry());
        if (readOnly) {
            // Every refresh reads the role again.
            const QString path = QStringLiteral("/api/studio/tavvi/session");
            ApiCallOptions options;
            options.headers = HttpHeaders{{QStringLiteral("x-org-id"), kOrg}};
            Json answer = awaitTask(tavvi.client->get(path, std::move(options))).json();
            answer["role"] = "readonly";
            tavvi.service.route("GET", path, FakeResponse::json(answer));
        }
        TavviSession session = awaitTask(tavvi.tavvi->session(kOrg));
        state = std::make_unique<TavviWorkspacePageState>(
            project,
            session,
            TavviWorkspacePageState::Dependencies{.service = *tavvi.tavvi,
                                                  .auth = *account.controller,
                                                  .reports = reports.get(),
                                                  .lifecycle = lifecycle,
                                                  .clock = clock,
                                                  .ui = ui,
                                                  .strings = chinese ? AppStrings::chinese()
                                                                     : AppStrings::english()});
    }

    // A state that has finished its first refresh, and its hidden list when there is one.
    void started()
    {
        makeState();
        state->start();
        QTRY_VERIFY(!state->loading());
        QTRY_VERIFY(!state->reportsLoading());
        QVERIFY(!state->error());
    }

    TavviTestSupport::FixedSources sources;
    TavviServiceFixture tavvi;
    SessionFixture account;
    ManualClock clock;
    AppLifecycle lifecycle;
    TavviFakeUi ui;
    std::unique_ptr<ReportedContentController> reports;
    QString version;
    bool readOnly = false;
    bool chinese = false;
    // Last, so that it goes first.
    std::unique_ptr<TavviWorkspacePageState> state;
};
