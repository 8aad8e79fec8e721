/*
 * Reads a media type string into type, subtype and parameters, and writes one back. parse drives a
 * Scanner over the text from left to right; its position is the state that moves, and a mismatch
 * ends in a FormatException that carries the whole input. toString decides on quotes with the same
 * token test that the scanner reads by.
 */
#include "features/studio/shared/studio_media_type.h"

#include "core/format_exception.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The token characters of HTTP header values.
bool isTokenCharacter(QChar c)
{
    // Narrows to visible ASCII first, because isLetterOrNumber also accepts letters and digits of
    // other scripts.
    if (c.unicode() > 0x7e || c.unicode() <= 0x20)
        return false;
    return c.isLetterOrNumber() || u"!#$%&'*+-.^_`|~"_s.contains(c);
}

bool isToken(QStringView text)
{
    // Empty text is no token, so toString writes an empty value as "", which parse can read back.
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), isTokenCharacter);
}

class Scanner
{
public:
    explicit Scanner(const QString &text) : m_text(text) {}

    bool atEnd() const { return m_position >= m_text.size(); }

    void skipSpaces()
    {
        while (!atEnd() && (m_text[m_position] == u' ' || m_text[m_position] == u'\t'))
            ++m_position;
    }

    bool take(QChar c)
    {
        if (atEnd() || m_text[m_position] != c)
            return false;
        ++m_position;
        return true;
    }

    QString token()
    {
        const qsizetype start = m_position;
        while (!atEnd() && isTokenCharacter(m_text[m_position]))
            ++m_position;
        if (m_position == start)
            fail();
        return m_text.mid(start, m_position - start);
    }

    // Expects the opening quote to be taken already and consumes the closing one. A backslash
    // makes the next character literal; text that ends first fails.
    QString quoted()
    {
        QString value;
        while (true) {
            if (atEnd())
                fail();
            const QChar c = m_text[m_position++];
            if (c == u'"')
                return value;
            if (c == u'\\') {
                if (atEnd())
                    fail();
                value += m_text[m_position++];
            } else {
                value += c;
            }
        }
    }

    [[noreturn]] void fail() const
    {
        throw FormatException(u"Invalid media type: \"%1\""_s.arg(m_text));
    }

private:
    // A reference, so the scanned string must outlive the scanner.
    const QString &m_text;
    qsizetype m_position = 0;
};

} // namespace

StudioMediaType StudioMediaType::parse(const QString &text)
{
    Scanner scanner(text);
    StudioMediaType mediaType;
    scanner.skipSpaces();
    mediaType.type = scanner.token().toLower();
    if (!scanner.take(u'/'))
        scanner.fail();
    mediaType.subtype = scanner.token().toLower();
    scanner.skipSpaces();
    // A semicolon must be followed by a full name=value, so "text/plain;" fails in token().
    while (scanner.take(u';')) {
        scanner.skipSpaces();
        const QString name = scanner.token();
        if (!scanner.take(u'='))
            scanner.fail();
        const QString value = scanner.take(u'"') ? scanner.quoted() : scanner.token();
        mediaType.parameters.append({name, value});
        scanner.skipSpaces();
    }
    if (!scanner.atEnd())
        scanner.fail();
    return mediaType;
}

QString StudioMediaType::toString() const
{
    QString text = type + u'/' + subtype;
    for (const auto &[name, value] : parameters) {
        text += u"; "_s + name + u'=';
        if (isToken(value)) {
            text += value;
        } else {
            QString escaped = value;
            // Backslashes are doubled before quotes are escaped; the other order would double the
            // ones just added.
            escaped.replace(u'\\', u"\\\\"_s).replace(u'"', u"\\\""_s);
            text += u'"' + escaped + u'"';
        }
    }
    return text;
}
