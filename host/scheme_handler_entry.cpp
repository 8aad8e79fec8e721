/*
 * Builds the desktop entry for a URL scheme and saves it in the user's applications folder.
 * write() checks the scheme, creates the folder and stores the text from contents() under the name
 * from fileName(). Both of these lower-case the scheme, so "MyApp" and "myapp" share one entry,
 * and neither checks it, so isValidScheme() has to come first.
 */
#include "scheme_handler_entry.h"

#include <QDir>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

// Exec quoting of the desktop entry format: the path in double quotes, with the quote, the
// backtick, the dollar and the backslash escaped by a backslash, and that backslash escaped
// once more because the value is a string.
QString quotedExecArgument(const QString &argument)
{
    // A dollar becomes two backslashes and the dollar, a backslash becomes four; a space needs
    // only the surrounding quotes.
    QString quoted;
    for (const QChar c : argument) {
        if (c == u'"' || c == u'`' || c == u'$')
            quoted += QStringLiteral("\\\\");
        else if (c == u'\\')
            quoted += QStringLiteral("\\\\\\");
        quoted += c;
    }
    return u'"' + quoted + u'"';
}

} // namespace

bool SchemeHandlerEntry::isValidScheme(const QString &scheme)
{
    // Refuses "1app" for its leading digit, "my_app" for the underscore, and empty text.
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*$"));
    return pattern.match(scheme).hasMatch();
}

QString SchemeHandlerEntry::fileName(const QString &scheme)
{
    return QStringLiteral("kestrin-") + scheme.toLower() + QStringLiteral(".desktop");
}

QString SchemeHandlerEntry::applicationsDir()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(QStringLiteral("applications"));
}

QByteArray SchemeHandlerEntry::contents(const QString &programPath, const QString &scheme)
{
    // arg() replaces only numbered markers, so %u stays in the entry for the launcher to fill with
    // the URL.
    const QString lines = QStringLiteral("[Desktop Entry]\n"
                                         "Type=Application\n"
                                         "Name=Kestrin\n"
                                         "Exec=%1 %u\n"
                                         "NoDisplay=true\n"
                                         "Terminal=false\n"
                                         "MimeType=x-scheme-handler/%2;\n")
                              .arg(quotedExecArgument(programPath), scheme.toLower());
    return lines.toUtf8();
}

bool SchemeHandlerEntry::write(const QString &programPath, const QString &scheme)
{
    if (!isValidScheme(scheme) || !QDir().mkpath(applicationsDir()))
        return false;
    // QSaveFile writes to a temporary file and replaces the entry only in commit(). A failed write
    // makes commit() return false and leaves an earlier entry as it was.
    QSaveFile file(QDir(applicationsDir()).filePath(fileName(scheme)));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(contents(programPath, scheme));
    return file.commit();
}
