#pragma once

#include <QString>

class DevServiceFixtures;
class FakeService;

// The account `make run` signs in with; README.md names it and its organisations.
namespace DevServiceDemo {
inline const QString kEmail = QStringLiteral("demo@kestrin.dev");
inline const QString kPassword = QStringLiteral("kestrin-demo");
inline const QString kUserId = QStringLiteral("7d2c1f4e-9a3b-4c5d-8e6f-0a1b2c3d4e5f");
} // namespace DevServiceDemo

// The profile of whoever the bearer token names; the demo account also belongs to two team
// organisations.
void registerAuthDevService(FakeService &service, const DevServiceFixtures &fixtures);
