#pragma once

#include <QList>
#include <QString>

class DevServiceFixtures;
class FakeService;

// One area of the development service: its fixture folder and the function that serves it
// (the folder's routes, and whatever state the area keeps beyond them).
struct DevServiceArea
{
    using Register = void (*)(FakeService &service, const DevServiceFixtures &fixtures);

    // The fixture folder under fixtures/dev_service/.
    QString name;
    // Given the area's own fixtures only.
    Register registerRoutes = nullptr;

    // Every area, in the order they are registered.
    static const QList<DevServiceArea> &all();
    static const DevServiceArea *find(QStringView name);
};
