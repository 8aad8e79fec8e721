// The conversation view's costs: one streamed update of a long answer (parse and layout) and
// installing a long list until its last screen is painted, then one page-down step.
#include "features/chat/view/chat_conversation_row.h"
#include "features/chat/view/chat_conversation_view.h"
#include "features/chat/view/chat_markdown_content.h"
#include "features/chat/view/chat_message_bubble.h"
#include "features/chat/view/chat_message_list_model.h"

#include "core/theme/theme_scope.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPixmap>
#include <QScrollBar>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// About four characters a token, in paragraphs, lists and code like an answer.
QString answerOf(int tokens)
{
    QString text;
    int block = 0;
    while (text.size() < tokens * 4) {
        switch (block++ % 4) {
        case 0:
            text += u"Here is a paragraph with **bold** and `code` that explains one more step of "
                    "the plan in plain words.\n\n"_s;
            break;
        case 1:
            text += u"- first point\n- second point\n- third point\n\n"_s;
            break;
        case 2:
            text += u"```cpp\nint value = compute(42);\nreturn value;\n```\n\n"_s;
            break;
        default:
            text += u"## Section "_s + QString::number(block) + u"\n\n"_s;
        }
    }
    return text;
}

// The cost of one update of 16 characters at the end of an answer of tokens tokens, in ms.
double streamingUpdate(int tokens)
{
    ChatMarkdownContent content;
    content.resize(560, 400);
    const QString full = answerOf(tokens);
    content.setMessageText(full.first(full.size() - 64 * 16), true);
    content.heightForWidth(560);
    QElapsedTimer timer;
    const int updates = 32;
    timer.start();
    for (int i = 1; i <= updates; ++i) {
        content.setMessageText(full.first(full.size() - 64 * 16 + 16 * i), true);
        content.heightForWidth(560);
    }
    return timer.nsecsElapsed() / 1e6 / updates;
}

ChatMessageList conversation(int count)
{
    ChatMessageList list;
    list.reserve(count);
    for (int i = 0; i < count; ++i) {
        ChatMessage message;
        message.id = u"m"_s + QString::number(i);
        message.role = i % 2 ? ChatMessageRole::assistant : ChatMessageRole::user;
        message.content = i % 2 ? u"An answer with **bold** text and a list:\n\n- one\n- two"_s
                                : u"A question number "_s + QString::number(i);
        list.append(std::make_shared<const ChatMessage>(message));
    }
    return list;
}

struct ListFigures
{
    double install = 0;
    double pageDown = 0;
};

ListFigures list(int count)
{
    ThemeScope scope(VantleAppTheme::standard(VantleBrightness::Light));
    ChatMessageListModel model;
    auto *view = new ChatConversationView;
    scope.setChild(view);
    view->setRowDelegate({
        .create = [](QWidget *parent) -> QWidget * {
            return new ChatConversationRow(nullptr, parent);
        },
        .bind =
            [&model](QWidget *widget, int row) {
                ChatBubbleBinding binding;
                binding.message = model.messageAt(row);
                static_cast<ChatConversationRow *>(widget)->bubble()->bind(std::move(binding));
            },
        .estimate = [](int, int) { return 80; },
    });
    view->setModel(&model);
    scope.resize(760, 640);
    scope.show();
    const ChatMessageList messages = conversation(count);
    QElapsedTimer timer;
    timer.start();
    model.setMessages(messages);
    view->scrollToBottom(false);
    QPixmap frame = scope.grab();
    ListFigures figures;
    figures.install = timer.nsecsElapsed() / 1e6;
    timer.restart();
    QScrollBar *bar = view->verticalScrollBar();
    bar->setValue(bar->value() - bar->pageStep());
    frame = scope.grab();
    figures.pageDown = timer.nsecsElapsed() / 1e6;
    return figures;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const double small = streamingUpdate(1000);
    const double large = streamingUpdate(64000);
    std::printf("streaming update at 1,000 tokens: %.2f ms\n", small);
    std::printf("streaming update at 64,000 tokens: %.2f ms (%.2f times)\n", large, large / small);
    const ListFigures hundred = list(100);
    const ListFigures many = list(100000);
    std::printf("install 100 messages to the last screen painted: %.1f ms\n", hundred.install);
    std::printf("install 100,000 messages: %.1f ms (%.2f times)\n",
                many.install,
                many.install / hundred.install);
    std::printf("page step at 100: %.2f ms; at 100,000: %.2f ms (%.2f times)\n",
                hundred.pageDown,
                many.pageDown,
                many.pageDown / hundred.pageDown);
    return 0;
}
