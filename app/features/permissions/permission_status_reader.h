#pragma once

#include "features/permissions/permission_snapshot.h"

#include <QCoroTask>
#include <QPointer>

class BinaryMessenger;

// Reads and requests operating-system permissions through the host on
// "vantle/system_settings". Channel failures (a host without a handler included) reach the
// caller unchanged.
class PermissionStatusReader
{
public:
    static inline const QString kChannel = QStringLiteral("vantle/system_settings");

    explicit PermissionStatusReader(BinaryMessenger &messenger);

    // See PermissionSnapshot::fromReply for the failures of a bad reply.
    QCoro::Task<PermissionSnapshot> read() const;
    // Whether the user granted it; an empty reply counts as not granted.
    QCoro::Task<bool> request(QString permission) const;

private:
    QPointer<BinaryMessenger> m_messenger;
};
