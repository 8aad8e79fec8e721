/*
 * Prepares the strings a chat bubble shows. A user's message passes through of() unchanged, while
 * an assistant's is first normalised and then split by ofAnswer() into leading tool lines and the
 * remaining text. That split looks only for line feeds, so other line ends must be converted
 * before it. Two separate helpers strip and add the dots of a progress text.
 */
#include "features/chat/view/chat_message_presentation.h"

#include "features/chat/chat_message.h"

#include "platform/controls/normalize_assistant_brand.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace {

struct ToolLinePrefix
{
    QStringView prefix;
    bool ignoreCase = false;
};

constexpr ToolLinePrefix kToolLinePrefixes[] = {
#define KESTRIN_TOOL_LINE_PREFIX(prefix, ignoreCase) {QStringView(prefix), ignoreCase},
#include "features/chat/view/chat_tool_line_prefixes.inc"
#undef KESTRIN_TOOL_LINE_PREFIX
};

bool isToolLine(const QString &trimmed)
{
    for (const ToolLinePrefix &row : kToolLinePrefixes) {
        // Only the line is lower-cased, so a prefix marked ignoreCase has to stand in lower case
        // in the table to match.
        if (row.ignoreCase ? trimmed.toLower().startsWith(row.prefix)
                           : trimmed.startsWith(row.prefix))
            return true;
    }
    return false;
}

} // namespace

ChatMessagePresentation ChatMessagePresentation::of(const ChatMessage &message)
{
    if (message.role != ChatMessageRole::assistant)
        return {.text = message.content, .copyText = message.content, .toolStatus = {}};
    return ofAnswer(normalizedAnswerText(message.content));
}

ChatMessagePresentation ChatMessagePresentation::ofAnswer(const QString &content)
{
    // Only leading lines can be tool lines: they are read one by one up to the first other
    // one, not split off the whole answer at every streamed update.
    const QStringView all(content);
    // The start of the current line. After the last line it is the size of the text and more is
    // false: for "a\nb" it goes 0, 2, 3.
    qsizetype at = 0;
    bool more = true;
    const auto line = [&all, &at] {
        const qsizetype end = all.indexOf(u'\n', at);
        return all.sliced(at, (end < 0 ? all.size() : end) - at);
    };
    const auto next = [&all, &at, &more] {
        const qsizetype end = all.indexOf(u'\n', at);
        more = end >= 0;
        at = more ? end + 1 : all.size();
    };
    const auto skipBlank = [&line, &next, &more] {
        while (more && line().trimmed().isEmpty())
            next();
    };
    skipBlank();
    QStringList tools;
    while (more && isToolLine(line().trimmed().toString())) {
        tools.append(line().trimmed().toString());
        next();
        skipBlank();
    }
    // Without a tool line the content is returned untouched, its leading blank lines included.
    if (tools.isEmpty())
        return {.text = content, .copyText = content, .toolStatus = {}};
    // The lines from there joined again: the rest of the text as it is.
    QString rest = content.sliced(at);
    qsizetype start = 0;
    while (start < rest.size() && rest[start].isSpace())
        ++start;
    rest.remove(0, start);
    return {.text = rest, .copyText = rest, .toolStatus = tools.join(u'\n')};
}

QString normalizedAnswerText(const QString &content)
{
    QString text = normalizeAssistantBrand(content);
    // CRLF pairs go first; the other way round each pair would become two line feeds.
    text.replace(u"\r\n"_s, u"\n"_s);
    text.replace(u'\r', u'\n');
    return text;
}

QString withoutTrailingDots(const QString &text)
{
    if (text.endsWith(u'…'))
        return text.chopped(1);
    qsizetype dots = 0;
    // Stops at three, so "Wait....." keeps two of its five full stops.
    while (dots < 3 && dots < text.size() && text[text.size() - 1 - dots] == u'.')
        ++dots;
    return text.chopped(dots);
}

QString cyclingDotsText(const QString &text, int dotCount, bool reducedMotion)
{
    if (reducedMotion)
        return text + u'…';
    // A count out of range is clamped: 0 gives one full stop, 5 gives three.
    return text + QString(std::clamp(dotCount, 1, 3), u'.');
}
