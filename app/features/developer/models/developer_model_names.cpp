/*
 * Works out the name shown for a model. developerModelDisplayName decides whether the service's
 * display text can stand, and passes identifiers to humanize, which strips prefixes and a release
 * suffix, repairs version numbers and capitalises the words. Both draw on one shared table of
 * patterns, picked by enum value, and on lookup tables with lower-case keys.
 */
#include "features/developer/models/developer_model_names.h"

#include "core/js_reg_exp.h"

#include <QHash>
#include <QSet>
#include <QStringList>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// Lower case, because the text before the slash is lowered before the lookup.
const QSet<QString> kRoutingProviders{
    u"aws bedrock"_s, u"bailian"_s, u"google"_s, u"mulerun"_s, u"openrouter"_s};
const QSet<QString> kVendorPrefixes{u"anthropic"_s,
                                    u"amazon"_s,
                                    u"us"_s,
                                    u"eu"_s,
                                    u"au"_s,
                                    u"apac"_s,
                                    u"global"_s,
                                    u"meta"_s,
                                    u"mistral"_s,
                                    u"cohere"_s};
const QHash<QString, QString> kWordForms{
    {u"gpt"_s, u"GPT"_s},
    {u"ai"_s, u"AI"_s},
    {u"llm"_s, u"LLM"_s},
    {u"glm"_s, u"GLM"_s},
    {u"sd"_s, u"SD"_s},
    {u"sdxl"_s, u"SDXL"_s},
    {u"xl"_s, u"XL"_s},
    {u"hd"_s, u"HD"_s},
    {u"t2v"_s, u"T2V"_s},
    {u"t2i"_s, u"T2I"_s},
    {u"i2v"_s, u"I2V"_s},
    {u"v2v"_s, u"V2V"_s},
    {u"openai"_s, u"OpenAI"_s},
    {u"deepseek"_s, u"DeepSeek"_s},
};

// The patterns are built once, on the first call. The index is not checked, so the array must keep
// the same order as the Pattern enum below.
const JsRegExp &pattern(int which)
{
    static const JsRegExp kPatterns[] = {
        JsRegExp(u"\\s"),
        JsRegExp(u"^\\s+|\\s+$"),
        JsRegExp(u"^([^/]+?)\\s*/\\s*(.+)$"),
        JsRegExp(u"(^|[./_-])claude([./_-]|$)", true),
        JsRegExp(u"[-_.]20\\d{6}[-_.]v\\d+(?::\\d+)?$", true),
        JsRegExp(u"(\\d)[-_](\\d)"),
        JsRegExp(u"(\\d)\\.(\\d)"),
        JsRegExp(u"[-_]+"),
        JsRegExp(u"\\s+"),
    };
    return kPatterns[which];
}

enum Pattern {
    kSpace,
    kOuterSpace,
    kRouted,
    kClaude,
    kReleaseSuffix,
    kDigitSeparator,
    kDigitPoint,
    kSeparatorRun,
    kSpaceRun
};

// String.prototype.replace with the global flag: matches left to right, none overlapping.
QString replaceAll(
    const QString &subject,
    const JsRegExp &expression,
    const std::function<QString(const QString &match, const QString &one, const QString &two)>
        &with)
{
    QString result;
    qsizetype from = 0;
    // Matching runs on the adapted subject while the pieces are cut from the original, so both
    // must have the same character positions.
    QRegularExpressionMatchIterator matches =
        expression.expression().globalMatch(JsRegExp::matchable(subject));
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        const auto cut = [&subject, &match](int group) {
            // A group that took no part in the match starts at -1 and is passed on as an empty
            // string.
            return match.capturedStart(group) < 0
                       ? QString()
                       : subject.mid(match.capturedStart(group), match.capturedLength(group));
        };
        result += subject.mid(from, match.capturedStart() - from);
        result += with(cut(0), cut(1), cut(2));
        from = match.capturedEnd();
    }
    return result + subject.mid(from);
}

QString jsTrim(const QString &text)
{
    return pattern(kOuterSpace).removeAll(text);
}

} // namespace

namespace DeveloperModelNames {

bool looksLikeIdentifier(const QString &text)
{
    if (pattern(kSpace).test(text))
        return false;
    return text.contains(u'.') || text.contains(u'/') || text.contains(u'_') || text.contains(u'-');
}

// The steps build on each other. For "meta.llama3-1-70b-instruct-v1:0" the prefix goes, "3-1"
// becomes "3.1", the remaining dashes become blanks, and the words read "Llama3.1 70b Instruct
// V1:0". The ending stays because only Claude names lose a release suffix.
QString humanize(const QString &identifier)
{
    QString text = jsTrim(identifier);
    if (text.isEmpty())
        return {};
    if (const qsizetype slash = text.lastIndexOf(u'/'); slash >= 0)
        text = text.mid(slash + 1);
    // Prefixes can be stacked: "us.anthropic.claude" loses both. The loop stops at the first part
    // that is not a known prefix, so the point in "gpt-3.5" is kept.
    for (qsizetype point = text.indexOf(u'.'); point >= 0; point = text.indexOf(u'.')) {
        if (!kVendorPrefixes.contains(text.left(point).toLower()))
            break;
        text = text.mid(point + 1);
    }
    if (pattern(kClaude).test(text)) {
        const QRegularExpressionMatch suffix = pattern(kReleaseSuffix).match(text);
        if (suffix.hasMatch())
            text = text.left(suffix.capturedStart());
    }
    // Matches do not overlap, so in "1-2-3" only the first dash becomes a point; the second turns
    // into a blank later, giving "1.2 3".
    text = replaceAll(
        text,
        pattern(kDigitSeparator),
        [](const QString &, const QString &one, const QString &two) { return one + u'.' + two; });
    // A point between two digits stays; every other point becomes a blank.
    QString kept = replaceAll(
        text, pattern(kDigitPoint), [](const QString &, const QString &one, const QString &two) {
            // U+E000, a private use character, stands in for the points to keep while the others
            // are replaced, and is turned back afterwards.
            return one + QChar(0xE000) + two;
        });
    kept.replace(u'.', u' ');
    kept.replace(QChar(0xE000), u'.');
    kept = replaceAll(kept,
                      pattern(kSeparatorRun),
                      [](const QString &, const QString &, const QString &) { return u" "_s; });
    kept = replaceAll(kept,
                      pattern(kSpaceRun),
                      [](const QString &, const QString &, const QString &) { return u" "_s; });
    kept = jsTrim(kept);
    if (kept.isEmpty())
        return {};
    QStringList words = kept.split(u' ');
    // Only the first letter of an unlisted word changes, so capitals further on survive.
    for (QString &word : words) {
        const auto form = kWordForms.constFind(word.toLower());
        if (form != kWordForms.constEnd())
            word = *form;
        else
            word = word.left(1).toUpper() + word.mid(1);
    }
    return words.join(u' ');
}

} // namespace DeveloperModelNames

QString
developerModelDisplayName(const QString &displayText, const QString &name, const QString &provider)
{
    using namespace DeveloperModelNames;
    const QString display = jsTrim(displayText);
    if (display.isEmpty())
        return humanize(name);
    // A display text that merely repeats the identifier tells the reader nothing new, so it is put
    // into words.
    if (display == name && looksLikeIdentifier(display))
        return humanize(name);
    const QRegularExpressionMatch routed = pattern(kRouted).match(display);
    if (!routed.hasMatch())
        return display;
    // The part before the slash is dropped only if it names this model's provider or a known
    // routing provider. "openrouter/gpt-4o" becomes "GPT 4o", while a slash after any other text
    // leaves the display text whole.
    const QString head = jsTrim(routed.captured(1)).toLower();
    if (head != jsTrim(provider).toLower() && !kRoutingProviders.contains(head))
        return display;
    const QString rest = jsTrim(routed.captured(2));
    return looksLikeIdentifier(rest) ? humanize(rest) : rest;
}
