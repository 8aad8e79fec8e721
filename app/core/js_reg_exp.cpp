/*
 * Rewrites a JavaScript pattern into PCRE syntax once, at construction, and runs the compiled
 * result on cleaned subjects. The rewrite is a single pass that tracks whether it stands inside a
 * character class, since the same escape needs different text there. test, match and removeAll
 * pass their subject through matchable first, which keeps the length, so offsets mean the same in
 * the cleaned copy and in the caller's text.
 */
#include "core/js_reg_exp.h"

using namespace Qt::StringLiterals;

namespace {

// JavaScript's WhiteSpace and LineTerminator code points, as class members.
const QString kSpaceMembers =
    u"\\t\\n\\x{0B}\\f\\r \\x{A0}\\x{1680}\\x{2000}-\\x{200A}\\x{2028}\\x{2029}\\x{202F}"
    u"\\x{205F}\\x{3000}\\x{FEFF}"_s;
// Held without brackets, like the space members: the text can be dropped into a class the pattern
// has already opened, or wrapped in [...] or [^...] outside one.
const QString kWordMembers = u"A-Za-z0-9_"_s;
const QString kDigitMembers = u"0-9"_s;
// True where exactly one neighbour is an ASCII word character. The negative lookarounds also
// succeed at the ends of the subject, so "a" has a boundary at 0 and at 1.
const QString kWordBoundary =
    u"(?:(?<=[A-Za-z0-9_])(?![A-Za-z0-9_])|(?<![A-Za-z0-9_])(?=[A-Za-z0-9_]))"_s;
const QString kNotWordBoundary =
    u"(?:(?<=[A-Za-z0-9_])(?=[A-Za-z0-9_])|(?<![A-Za-z0-9_])(?![A-Za-z0-9_]))"_s;
const QString kAnyButLineEnd = u"[^\\n\\r\\x{2028}\\x{2029}]"_s;

bool isHex(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

} // namespace

QString JsRegExp::translated(QStringView pattern)
{
    QString out;
    out.reserve(pattern.size() * 2);
    bool inClass = false;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        // A lone backslash at the very end has no partner and is copied as it is, which leaves an
        // expression that isValid reports as false.
        if (c == u'\\' && i + 1 < pattern.size()) {
            const QChar next = pattern.at(++i);
            if (next == u'u' && i + 4 < pattern.size() && isHex(pattern.at(i + 1)) &&
                isHex(pattern.at(i + 2)) && isHex(pattern.at(i + 3)) && isHex(pattern.at(i + 4))) {
                out += u"\\x{"_s + pattern.mid(i + 1, 4).toString() + u'}';
                i += 4;
                continue;
            }
            const char16_t key = next.unicode();
            // In both switches continue moves the outer loop on, while break falls through to the
            // plain copy below them.
            if (inClass) {
                switch (key) {
                case u's':
                    out += kSpaceMembers;
                    continue;
                case u'd':
                    out += kDigitMembers;
                    continue;
                case u'w':
                    out += kWordMembers;
                    continue;
                case u'b':
                    // A backspace inside a class.
                    out += u"\\x{08}"_s;
                    continue;
                default:
                    break;
                }
            } else {
                switch (key) {
                case u's':
                    out += u'[' + kSpaceMembers + u']';
                    continue;
                case u'S':
                    out += u"[^"_s + kSpaceMembers + u']';
                    continue;
                case u'd':
                    out += u'[' + kDigitMembers + u']';
                    continue;
                case u'D':
                    out += u"[^"_s + kDigitMembers + u']';
                    continue;
                case u'w':
                    out += u'[' + kWordMembers + u']';
                    continue;
                case u'W':
                    out += u"[^"_s + kWordMembers + u']';
                    continue;
                case u'b':
                    out += kWordBoundary;
                    continue;
                case u'B':
                    out += kNotWordBoundary;
                    continue;
                default:
                    break;
                }
            }
            // Other escapes are copied as a pair, so the "]" of "\]" does not end a class and the
            // "." of "\." is not rewritten.
            out += c;
            out += next;
            continue;
        }
        // Inside a class ".", "$" and "[" are ordinary members; only an unescaped "]" changes the
        // state.
        if (inClass) {
            if (c == u']')
                inClass = false;
            out += c;
            continue;
        }
        if (c == u'[') {
            // "[]" and "[^]" are legal in JavaScript (nothing, anything); PCRE reads a
            // leading "]" as a member, so they are spelt out.
            if (pattern.sliced(i).startsWith(u"[]")) {
                out += u"(?!)"_s;
                ++i;
                continue;
            }
            if (pattern.sliced(i).startsWith(u"[^]")) {
                out += u"[\\s\\S]"_s;
                i += 2;
                continue;
            }
            inClass = true;
            out += c;
            continue;
        }
        if (c == u'.') {
            out += kAnyButLineEnd;
            continue;
        }
        if (c == u'$') {
            // PCRE's "$" also matches before a final newline: a$ would find "a\n", a\z does not.
            out += u"\\z"_s;
            continue;
        }
        out += c;
    }
    return out;
}

JsRegExp::JsRegExp(QStringView pattern, bool ignoreCase)
    : m_expression(translated(pattern),
                   ignoreCase ? QRegularExpression::CaseInsensitiveOption
                              : QRegularExpression::NoPatternOption)
{
    // Compiles now instead of leaving that cost to a later match.
    m_expression.optimize();
}

QString JsRegExp::matchable(const QString &subject)
{
    // Stays null until the first unpaired surrogate turns up, so a clean subject is returned
    // without being copied.
    QString copy;
    const qsizetype size = subject.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = subject.at(i);
        bool unpaired = false;
        if (c.isHighSurrogate())
            unpaired = i + 1 >= size || !subject.at(i + 1).isLowSurrogate();
        else if (c.isLowSurrogate())
            unpaired = i == 0 || !subject.at(i - 1).isHighSurrogate();
        // A valid pair is stepped over whole. For the units D83D D83D DE00 the first is replaced
        // and the other two are kept.
        if (c.isHighSurrogate() && !unpaired) {
            ++i;
            continue;
        }
        if (!unpaired)
            continue;
        if (copy.isNull())
            copy = subject;
        copy[i] = QChar(QChar::ReplacementCharacter);
    }
    return copy.isNull() ? subject : copy;
}

bool JsRegExp::test(const QString &subject) const
{
    return m_expression.match(matchable(subject)).hasMatch();
}

QRegularExpressionMatch JsRegExp::match(const QString &subject, qsizetype offset) const
{
    return m_expression.match(matchable(subject), offset);
}

// Finds matches in the cleaned text but cuts the pieces between them from the original, so
// unpaired surrogates outside a match survive. With \d+ on "a1b22c" the matches are 1 to 2 and 3
// to 5, the pieces "a", "b" and "c", and the result "abc".
QString JsRegExp::removeAll(const QString &subject) const
{
    QString result;
    qsizetype kept = 0;
    QRegularExpressionMatchIterator matches = m_expression.globalMatch(matchable(subject));
    while (matches.hasNext()) {
        const QRegularExpressionMatch found = matches.next();
        result += QStringView(subject).sliced(kept, found.capturedStart() - kept);
        kept = found.capturedEnd();
    }
    result += QStringView(subject).sliced(kept);
    return result;
}
