/*
 * Escapes a text for the place it is put into; the quoting functions return only the inside, and
 * the caller writes the quotes around it. isControl is the shared test for what scriptString
 * escapes and what shellDoubleQuoted and oneLine turn into blanks. Quotings can be stacked,
 * innermost language first, as for JSON inside a shell word.
 */
#include "features/developer/guide/developer_docs_snippet_quoting.h"

#include "core/json.h"

using namespace Qt::StringLiterals;

namespace DeveloperDocsSnippetQuoting {

bool isControl(QChar c)
{
    const char16_t unit = c.unicode();
    return unit < 0x20 || (unit >= 0x7f && unit <= 0x9f) || unit == 0x2028 || unit == 0x2029;
}

QString jsonString(const QString &text)
{
    const std::string quoted = Json(text.toStdString()).dump();
    // dump puts a quote at each end; cutting one character off both leaves the escaped inside.
    return QString::fromStdString(quoted.substr(1, quoted.size() - 2));
}

QString scriptString(const QString &text)
{
    QString out;
    out.reserve(text.size());
    // A single pass over the source, so a backslash added as an escape is not escaped again.
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'\\':
            out += u"\\\\"_s;
            break;
        case u'"':
            out += u"\\\""_s;
            break;
        case u'\n':
            out += u"\\n"_s;
            break;
        case u'\r':
            out += u"\\r"_s;
            break;
        case u'\t':
            out += u"\\t"_s;
            break;
        default:
            if (!isControl(c))
                out += c;
            else if (c.unicode() < 0x100)
                out += u"\\x%1"_s.arg(int(c.unicode()), 2, 16, QChar(u'0'));
            else
                out += u"\\u%1"_s.arg(int(c.unicode()), 4, 16, QChar(u'0'));
        }
    }
    return out;
}

QString shellDoubleQuoted(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        // $HOME comes out as \$HOME, which the shell prints instead of expanding.
        if (c == u'\\' || c == u'"' || c == u'$' || c == u'`')
            out += u'\\';
        out += isControl(c) ? QChar(u' ') : c;
    }
    return out;
}

QString shellSingleQuoted(const QString &text)
{
    QString out = text;
    // A backslash has no effect inside single quotes, so it's has to become it'\''s.
    return out.replace(u"'"_s, u"'\\''"_s);
}

QString oneLine(const QString &text)
{
    QString out = text;
    for (QChar &c : out) {
        if (isControl(c))
            c = u' ';
    }
    return out;
}

} // namespace DeveloperDocsSnippetQuoting
