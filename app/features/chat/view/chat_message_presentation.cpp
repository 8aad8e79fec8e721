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
    QString content = normalizeAssistantBrand(message.content);
    content.replace(u"\r\n"_s, u"\n"_s);
    content.replace(u'\r', u'\n');
    const QStringList lines = content.split(u'\n');
    qsizetype at = 0;
    const auto skipBlank = [&lines, &at] {
        while (at < lines.size() && lines[at].trimmed().isEmpty())
            ++at;
    };
    skipBlank();
    QStringList tools;
    while (at < lines.size() && isToolLine(lines[at].trimmed())) {
        tools.append(lines[at].trimmed());
        ++at;
        skipBlank();
    }
    if (tools.isEmpty())
        return {.text = content, .copyText = content, .toolStatus = {}};
    QString rest = lines.mid(at).join(u'\n');
    qsizetype start = 0;
    while (start < rest.size() && rest[start].isSpace())
        ++start;
    rest.remove(0, start);
    return {.text = rest, .copyText = rest, .toolStatus = tools.join(u'\n')};
}

QString withoutTrailingDots(const QString &text)
{
    if (text.endsWith(u'…'))
        return text.chopped(1);
    qsizetype dots = 0;
    while (dots < 3 && dots < text.size() && text[text.size() - 1 - dots] == u'.')
        ++dots;
    return text.chopped(dots);
}

QString cyclingDotsText(const QString &text, int dotCount, bool reducedMotion)
{
    if (reducedMotion)
        return text + u'…';
    return text + QString(std::clamp(dotCount, 1, 3), u'.');
}
