#include "features/video/overlay_text.h"

#include "core/js_reg_exp.h"

using namespace Qt::StringLiterals;

namespace VideoStudio::OverlayText {

namespace {

// subject with every match of expression replaced by replacement.
QString replaced(const QString &subject, const JsRegExp &expression, const QString &replacement)
{
    QString result;
    qsizetype from = 0;
    while (from <= subject.size()) {
        const QRegularExpressionMatch match = expression.match(subject, from);
        if (!match.hasMatch() || match.capturedLength() == 0)
            break;
        result += QStringView(subject).sliced(from, match.capturedStart() - from);
        result += replacement;
        from = match.capturedEnd();
    }
    result += QStringView(subject).sliced(std::min(from, subject.size()));
    return result;
}

QStringList splitLines(const QString &text, const JsRegExp &separator)
{
    return replaced(text, separator, u"\n"_s).split(u'\n');
}

} // namespace

bool isChinese(const QString &languageCode)
{
    return languageCode.startsWith(u"zh", Qt::CaseInsensitive);
}

QString collapse(const QString &text)
{
    static const JsRegExp kWhiteSpace(u"\\s+");
    // Only blanks are left at the ends; JavaScript's trim would take those and nothing else.
    QString collapsed = replaced(text, kWhiteSpace, u" "_s);
    qsizetype start = 0;
    qsizetype end = collapsed.size();
    while (start < end && collapsed.at(start) == u' ')
        ++start;
    while (end > start && collapsed.at(end - 1) == u' ')
        --end;
    return collapsed.sliced(start, end - start);
}

QString normalize(const QString &text)
{
    QString unified = text;
    unified.replace(u"\r\n"_s, u"\n"_s).replace(u'\r', u'\n');
    QStringList kept;
    for (const QString &line : unified.split(u'\n')) {
        const QString collapsed = collapse(line);
        if (!collapsed.isEmpty())
            kept.append(collapsed);
    }
    return kept.join(u'\n');
}

QString shorten(const QString &text, int limit, const QString &languageCode, int zhLimit)
{
    if (text.isEmpty())
        return {};
    qsizetype units = isChinese(languageCode) ? zhLimit : limit;
    if (text.size() <= units)
        return text;
    // Cutting between the halves of a pair would leave a lone surrogate: shown broken, sent
    // as a replacement character.
    if (units > 0 && text.at(units - 1).isHighSurrogate() && text.at(units).isLowSurrogate())
        --units;
    return text.first(units).trimmed();
}

QStringList subtitleLines(const QStringList &lines)
{
    QStringList kept;
    for (const QString &line : lines) {
        const QString normalized = normalize(line);
        if (!normalized.isEmpty())
            kept.append(normalized);
        if (kept.size() == kMaxLines)
            break;
    }
    return kept;
}

QStringList scriptLines(const QString &script)
{
    static const JsRegExp kBreaks(u"[\\r\\n]+");
    QStringList kept;
    for (const QString &piece : splitLines(script, kBreaks)) {
        const QString collapsed = collapse(piece);
        if (!collapsed.isEmpty())
            kept.append(collapsed);
        if (kept.size() == kMaxLines)
            break;
    }
    return kept;
}

} // namespace VideoStudio::OverlayText
