#pragma once

#include "features/developer/guide/developer_docs_guide_model.h"

#include "core/json.h"

#include <QHash>
#include <QList>
#include <QString>

// The integration guide's readers of the three lists it loads. Unlike the documentation's
// readers, a number here reads as its text.
namespace DeveloperDocsGuideRead {

inline constexpr int kMaskBullets = 24;
inline const QString kKeyPlaceholder = QStringLiteral("pzk-your-api-key");

// Absent or null gives fallback; any other value its text (numbers in decimal, flags as
// "true"/"false"); an empty text gives fallback too.
QString stringValue(const Json *value, const QString &fallback = {});
QString stringValue(const Json &value, const QString &fallback = {});
// The object elements of a list; anything else gives none.
QList<Json> mapRows(const Json &list);
// Catalogue rows by their "name"; a later row replaces an earlier one, no empty name.
QHash<QString, Json> catalogueIndex(const QList<Json> &rows);
// A gateway row with its catalogue entry, if it has one.
DeveloperDocsGuideModel modelFromPublic(const Json &gatewayRow, const Json *catalogueEntry);
// The first active gateway key's display prefix and 24 bullets, else the placeholder. The
// listing never holds a full key, and the guide never asks for one.
QString maskedKey(const QList<Json> &keyRows);

} // namespace DeveloperDocsGuideRead
