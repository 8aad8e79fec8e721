#pragma once

#include <QString>
#include <QStringList>

// Rules for texts the user types or the page derives from names.
namespace StorageTextRules {

// A name for the save dialog: every run of \ / : * ? " < > | becomes one "-", blanks at both
// ends go; an empty result is "artifact".
QString safeFilename(const QString &name);

// The tags of the details dialog's field: split at commas, full-width commas and line feeds,
// trimmed, empty and repeated (case-sensitive) ones dropped, at most the first 50, in order of
// appearance.
QStringList parseTags(const QString &text);

} // namespace StorageTextRules
