#pragma once

#include <QString>

#include <functional>

// Where the studio's idempotency keys take their time and random digits from: the system
// clock in microseconds and the process's secure generator, unless a test replaces them.
struct StudioKeySource
{
    std::function<qint64()> microsecondsSinceEpoch;
    std::function<quint32()> random32;

    static StudioKeySource system();

    // prefix ":" microseconds ":" four random values as 8 hex digits each (32 in all).
    QString idempotencyKey(QStringView prefix) const;
    // "studio-app:" microseconds ":" four random values in unpadded hex.
    QString operationId() const;
};

// A fresh operation id from the system's clock and generator.
QString studioOperationId();
