#pragma once

#include "support/dev_service/auth.h"
#include "support/dev_service/storage.h"
#include "support/dev_service_fixtures.h"
#include "support/test_paths.h"

#include <QTest>

// The storage area's seed as the development service reads it.
inline nlohmann::ordered_json storageSeed()
{
    DevServiceFixtures fixtures;
    if (!fixtures.load(TestPaths::source(KESTRIN_DEV_SERVICE_FIXTURES)))
        qFatal("%s", qPrintable(fixtures.error()));
    return StorageDevStore::seedOf(fixtures.area(u"storage"));
}

// The organisation the demo account starts in.
inline QString demoPersonalOrg()
{
    return QStringLiteral("personal-") + DevServiceDemo::kUserId;
}
