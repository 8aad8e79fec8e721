/*
 * Parses WebVTT text into cues and finds the captions for a playback time. HelpCaptions::parse
 * normalises the line ends, checks the signature and walks the blocks with one line index;
 * TimingReader reads the times of a cue, and plainCueText strips its tags and decodes its
 * references. A block that cannot be read is passed over and the walk goes on. Times are held in
 * milliseconds.
 */
#include "features/developer/support/help_captions.h"

#include <QStringList>

namespace {

const QString kArrow = QStringLiteral("-->");

bool isBlankSeparator(QChar c)
{
    return c == u' ' || c == u'\t';
}

// A keyword line such as "NOTE" or "WEBVTT": the word alone or followed by a
// space or tab.
bool startsWithKeyword(const QString &line, QLatin1String keyword)
{
    if (!line.startsWith(keyword))
        return false;
    return line.size() == keyword.size() || isBlankSeparator(line.at(keyword.size()));
}

// A cursor over one line: each reading step moves m_pos past what it accepted. A failed read does
// not rewind, so a reader serves for one attempt. It keeps a reference, so the line must outlive
// it.
class TimingReader
{
public:
    explicit TimingReader(const QString &line) : m_line(line) {}

    // Reads "start --> end" and ignores the cue settings after it.
    bool read(qint64 &start, qint64 &end)
    {
        skipBlanks();
        if (!readTimestamp(start))
            return false;
        skipBlanks();
        // The blanks around the arrow are optional, as skipBlanks accepts none.
        if (!m_line.mid(m_pos).startsWith(kArrow))
            return false;
        m_pos += kArrow.size();
        skipBlanks();
        return readTimestamp(end);
    }

private:
    void skipBlanks()
    {
        while (m_pos < m_line.size() && isBlankSeparator(m_line.at(m_pos)))
            ++m_pos;
    }

    // The count includes leading zeros and digits left out of the value, so the caller can check
    // the width of a field.
    bool readDigits(qint64 &value, int &count)
    {
        value = 0;
        count = 0;
        while (m_pos < m_line.size() && m_line.at(m_pos) >= u'0' && m_line.at(m_pos) <= u'9') {
            if (count < 12) // Longer runs cannot be a timestamp; stop the value growing.
                value = value * 10 + (m_line.at(m_pos).unicode() - u'0');
            ++count;
            ++m_pos;
        }
        return count > 0;
    }

    bool expect(QChar c)
    {
        if (m_pos >= m_line.size() || m_line.at(m_pos) != c)
            return false;
        ++m_pos;
        return true;
    }

    // [hh:]mm:ss.ttt; the hours take any number of digits, the other fields a fixed count.
    bool readTimestamp(qint64 &ms)
    {
        qint64 first = 0;
        int firstCount = 0;
        // With at most ten digits of hours the result stays near 3.6e16 milliseconds, well inside
        // qint64.
        if (!readDigits(first, firstCount) || firstCount > 10)
            return false;
        // Two digits up to 59 may be minutes or hours, which only a second colon further on
        // settles. Any other first field must be hours, so "75:10.000" is refused for lack of a
        // third field.
        const bool firstIsHours = firstCount != 2 || first > 59;
        qint64 second = 0;
        int count = 0;
        if (!expect(u':') || !readDigits(second, count) || count != 2)
            return false;
        qint64 hours = 0;
        qint64 minutes = first;
        qint64 seconds = second;
        if (firstIsHours || (m_pos < m_line.size() && m_line.at(m_pos) == u':')) {
            qint64 third = 0;
            if (!expect(u':') || !readDigits(third, count) || count != 2)
                return false;
            hours = first;
            minutes = second;
            seconds = third;
        }
        qint64 fraction = 0;
        if (!expect(u'.') || !readDigits(fraction, count) || count != 3)
            return false;
        if (minutes > 59 || seconds > 59)
            return false;
        // "01:02:03.004" gives 3723 seconds and so 3723004 milliseconds.
        ms = ((hours * 60 + minutes) * 60 + seconds) * 1000 + fraction;
        return true;
    }

    const QString &m_line;
    qsizetype m_pos = 0;
};

// Takes the name between "&" and ";" and returns an empty string for one it does not know, which
// tells the caller to keep the text as written. "#65" and "#x41" both give "A".
QString decodedCharacter(const QString &name)
{
    if (name.startsWith(u'#')) {
        bool ok = false;
        const bool hex = name.size() > 1 && (name.at(1) == u'x' || name.at(1) == u'X');
        const QString digits = name.mid(hex ? 2 : 1);
        if (digits.isEmpty() || digits.size() > 8)
            return {};
        // Checked by hand because toUInt alone would also accept a sign or blanks around the
        // number.
        for (const QChar digit : digits) {
            if (!(digit.isDigit() || (hex && QStringLiteral("abcdefABCDEF").contains(digit))))
                return {};
        }
        const uint code = digits.toUInt(&ok, hex ? 16 : 10);
        if (!ok)
            return {};
        // Zero, the surrogate range and values past the end of Unicode are not characters, so they
        // show as the replacement character.
        if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return QString(QChar::ReplacementCharacter);
        const char32_t codePoint = code;
        return QString::fromUcs4(&codePoint, 1);
    }
    if (name == u"amp")
        return QStringLiteral("&");
    if (name == u"lt")
        return QStringLiteral("<");
    if (name == u"gt")
        return QStringLiteral(">");
    if (name == u"quot")
        return QStringLiteral("\"");
    if (name == u"apos")
        return QStringLiteral("'");
    if (name == u"nbsp")
        return QString(QChar(0x00A0));
    if (name == u"lrm")
        return QString(QChar(0x200E));
    if (name == u"rlm")
        return QString(QChar(0x200F));
    return {};
}

// Drops every markup tag (voices, classes, ruby, inline timestamps) and decodes
// character references; an unknown reference stays as written.
QString plainCueText(const QString &text)
{
    QString plain;
    plain.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text.at(i);
        if (c == u'<') {
            // A tag that is not closed drops the rest of the cue's text.
            const qsizetype close = text.indexOf(u'>', i + 1);
            if (close < 0)
                break;
            i = close + 1;
            continue;
        }
        if (c == u'&') {
            const qsizetype semicolon = text.indexOf(u';', i + 1);
            // The name must have 1 to 11 characters, so a lone "&" in ordinary text does not pair
            // up with a distant semicolon.
            if (semicolon > i + 1 && semicolon - i <= 12) {
                const QString decoded = decodedCharacter(text.mid(i + 1, semicolon - i - 1));
                if (!decoded.isEmpty()) {
                    // Decoded text is not scanned again: "&lt;b&gt;" shows as "<b>" instead of
                    // being dropped as a tag, and "&amp;lt;" ends as "&lt;".
                    plain += decoded;
                    i = semicolon + 1;
                    continue;
                }
            }
        }
        plain += c;
        ++i;
    }
    return plain;
}

} // namespace

std::optional<HelpCaptions> HelpCaptions::parse(const QString &text)
{
    QString normalized = text;
    // A byte order mark would otherwise hide the signature.
    if (normalized.startsWith(QChar(0xFEFF)))
        normalized.remove(0, 1);
    // The pairs go first; replacing single returns before them would make two line ends of each
    // pair, and the blank lines between would cut the blocks apart.
    normalized.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    normalized.replace(u'\r', u'\n');
    const QStringList lines = normalized.split(u'\n');
    // Splitting gives at least one line even for empty text, so front() is valid.
    if (!startsWithKeyword(lines.front(), QLatin1String("WEBVTT")))
        return std::nullopt;

    HelpCaptions captions;
    qsizetype i = 1;
    // The header runs to the first blank line; a timing line inside it still starts a cue.
    while (i < lines.size() && !lines.at(i).isEmpty() && !lines.at(i).contains(kArrow))
        ++i;

    while (i < lines.size()) {
        if (lines.at(i).isEmpty()) {
            ++i;
            continue;
        }
        QString line = lines.at(i);
        if (!line.contains(kArrow)) {
            const bool skipped = startsWithKeyword(line, QLatin1String("NOTE")) ||
                                 startsWithKeyword(line, QLatin1String("STYLE")) ||
                                 startsWithKeyword(line, QLatin1String("REGION"));
            // Otherwise the line is a cue identifier and the timing line follows it.
            ++i;
            if (skipped || i >= lines.size() || !lines.at(i).contains(kArrow)) {
                // Skips to the blank line that ends the block, past arrows too, so a timing line
                // inside a note does not become a cue.
                while (i < lines.size() && !lines.at(i).isEmpty())
                    ++i;
                continue;
            }
            line = lines.at(i);
        }
        ++i;
        Cue cue;
        // The result is only acted on after the text lines have been consumed, so a bad timing
        // line does not leave its text behind to be read as the next block.
        const bool timed = TimingReader(line).read(cue.startMs, cue.endMs);
        QStringList cueLines;
        // A timing line inside the text ends this cue and starts the next one.
        while (i < lines.size() && !lines.at(i).isEmpty() && !lines.at(i).contains(kArrow))
            cueLines.append(lines.at(i++));
        // A cue that ends at or before its start could not be shown at any time.
        if (!timed || cue.endMs <= cue.startMs)
            continue;
        // The lines are joined before the tags are stripped, so a tag may run across a line end.
        cue.text = plainCueText(cueLines.join(u'\n'));
        captions.m_cues.append(cue);
    }
    return captions;
}

// Overlapping cues are allowed, so the whole list is searched. For a cue from 1000 to 2000, 1000
// shows it and 2000 does not.
QString HelpCaptions::captionAt(qint64 ms) const
{
    QStringList active;
    for (const Cue &cue : m_cues) {
        if (cue.startMs <= ms && ms < cue.endMs)
            active.append(cue.text);
    }
    return active.join(u'\n');
}
