#pragma once

#include "core/api/fake_api_session.h"

#include "features/studio/shared/studio_service.h"
#include "features/studio/shared/studio_workflow_service.h"

#include "core/api/api_client.h"
#include "core/api/api_request_exception.h"

#include "support/api_failure_of.h"
#include "support/await_task.h"
#include "support/fake_service.h"

#include <QList>
#include <QRandomGenerator>

#include <memory>

// The studio clients on a fresh API client against one fake service. Their keys read the
// time from microseconds and take random values from randoms in turn (the system's once
// that runs out), so a test can name the exact key a call must send.
struct StudioServiceFixture
{
    StudioServiceFixture()
    {
        AppConfig config = envDevConfig();
        config.apiBaseUrl = service.baseUrl();
        client = std::make_unique<ApiClient>(session, config, transport);
        studio = std::make_unique<StudioService>(*client, keys());
        workflow = std::make_unique<StudioWorkflowService>(*client, keys());
    }

    StudioKeySource keys()
    {
        return {.microsecondsSinceEpoch = [this] { return microseconds; },
                .random32 =
                    [this] {
                        return randoms.isEmpty() ? QRandomGenerator::system()->generate()
                                                 : randoms.takeFirst();
                    }};
    }

    qint64 microseconds = 1767225600123456;
    QList<quint32> randoms;
    FakeService service;
    FakeApiSession session;
    HttpClient transport;
    std::unique_ptr<ApiClient> client;
    std::unique_ptr<StudioService> studio;
    std::unique_ptr<StudioWorkflowService> workflow;
};
