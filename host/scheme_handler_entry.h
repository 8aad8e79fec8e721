#pragma once

#include <QByteArray>
#include <QString>

// The desktop entry that makes this program the handler of a URL scheme, so that the
// browser's final redirect comes back to it: "kestrin-<scheme>.desktop" under the user's
// applications folder, hidden from menus.
class SchemeHandlerEntry
{
public:
    // Letters, digits, "+", "-" and "." after a first letter: the scheme is used in a file
    // name and a MIME type.
    static bool isValidScheme(const QString &scheme);

    static QString fileName(const QString &scheme);
    // $XDG_DATA_HOME/applications (~/.local/share/applications without it).
    static QString applicationsDir();
    static QByteArray contents(const QString &programPath, const QString &scheme);
    // Writes the entry; false when it could not be written.
    static bool write(const QString &programPath, const QString &scheme);
};
