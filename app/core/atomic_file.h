#pragma once

#include <QByteArray>
#include <QString>

// Replaces the file at path with bytes in one step: either the whole new content is in
// place afterwards, or the previous file is untouched. Creates missing parent folders.
// On failure returns false and sets error when given.
bool writeFileAtomically(const QString &path, const QByteArray &bytes, QString *error = nullptr);

// The same for the content of the file at sourcePath, copied in chunks rather than read whole
// (videos can be large).
bool copyFileAtomically(const QString &sourcePath, const QString &path, QString *error = nullptr);
