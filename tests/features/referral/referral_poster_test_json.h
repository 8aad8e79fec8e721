#pragma once

#include "core/json.h"

#include <QByteArray>
#include <QTest>

// Parses a JSON text written in a test; a malformed one fails the test.
inline Json testJson(const QByteArray &text)
{
    const std::optional<Json> parsed = parseJson(text);
    if (!parsed) {
        QTest::qFail(qPrintable(QStringLiteral("malformed test JSON: ") + QString::fromUtf8(text)),
                     __FILE__,
                     __LINE__);
        return Json();
    }
    return *parsed;
}
