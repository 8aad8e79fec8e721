#pragma once

#include <QByteArray>
#include <QString>

class DevServiceFixtures;
class FakeService;

// The catalogue of seventeen apps (every chip and primary label), its launch, subscription and
// lifecycle answers, the desktop applications, and the logos and a cover image it draws itself.
void registerMarketplaceDevService(FakeService &service, const DevServiceFixtures &fixtures);

// The PNG the service answers for a logo or cover name: a tile in a colour of the name.
QByteArray marketplaceDevServiceImage(const QString &name, bool cover);
