#pragma once

#include "core/json.h"

#include <QList>
#include <QString>
#include <QStringList>

// The lenient readers of the documentation answers: a mistyped value reads as missing.
namespace DeveloperDocsRead {

// A non-empty text, else fallback; numbers and truth values count as missing.
QString stringValue(const Json &value, const QString &fallback = {});
// The text elements of a list, in order.
QStringList stringList(const Json &value);
// The object elements of a list, in order.
QList<Json> listValue(const Json &value);
// An integer; other numbers and numeric texts rounded half away from zero; else 0.
int intValue(const Json &value);
// The member key of an object, or null.
const Json &member(const Json &object, const char *key);

} // namespace DeveloperDocsRead
