#pragma once

#include "core/json.h"

#include <QTest>

// QCOMPARE cannot print a Json (its implicit conversions confuse QTest's overloads), so JSON
// values are compared with this and printed as JSON text when they differ.
#define QCOMPARE_JSON(actual, expected)                                                            \
    do {                                                                                           \
        const Json actualJson_ = (actual);                                                         \
        const Json expectedJson_ = (expected);                                                     \
        QVERIFY2(actualJson_ == expectedJson_,                                                     \
                 qPrintable(QStringLiteral("actual %1, expected %2")                               \
                                .arg(QString::fromStdString(actualJson_.dump()),                   \
                                     QString::fromStdString(expectedJson_.dump()))));              \
    } while (false)
