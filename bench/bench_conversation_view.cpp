// The conversation view's costs: one streamed update of a long answer (parse and layout),
// an answer streamed into the view as the page does it (its first update, one update, its
// final commit and the longest stall of the event loop), and installing a long list until its
// last screen is painted, then one page-down step.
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

#include <algorithm>
#include <cstdio>
#include <ctime>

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

// The main thread's CPU time, in ms: what a busy event loop costs whatever else runs.
double threadMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

struct StreamFigures
{
    double rowAdded = 0;
    double firstUpdate = 0;
    double update = 0;
    double frame = 0;
    double finalCommit = 0;
    double longestStall = 0;
};

// The page's actions, which the bubble only needs to have to show its buttons.
void ignore()
{}
void ignoreRating(ChatFeedbackRating)
{}
void ignoreQuote(const ChatMessage &)
{}

// Rows bound as the page binds them, with every action the bubble shows a button for.
void showRows(ChatConversationView *view, const ChatMessageListModel &model)
{
    view->setRowDelegate({
        .create = [](QWidget *parent) -> QWidget * {
            return new ChatConversationRow(nullptr, parent);
        },
        .bind =
            [&model](QWidget *widget, int row) {
                ChatBubbleBinding binding;
                binding.message = model.messageAt(row);
                if (binding.message->isStreaming) {
                    binding.runStartedAt = binding.message->createdAt;
                    binding.onStop = ignore;
                } else if (binding.message->role == ChatMessageRole::assistant) {
                    binding.onRegenerate = ignore;
                    binding.onRate = ignoreRating;
                    binding.onReport = ignore;
                }
                binding.onQuote = ignoreQuote;
                static_cast<ChatConversationRow *>(widget)->bubble()->bind(std::move(binding));
            },
        .estimate = [](int, int) { return 80; },
    });
}

// What the event loop runs after a change before it paints: the list's coalesced layout and
// the widgets' layout requests. The paint is the frame, measured on its own.
void layOut()
{
    for (int pass = 0; pass < 2; ++pass) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }
}

// An update as the page makes it: the new list, the rows in view bound again for the page's
// state, and the list kept at its end.
void update(ChatConversationView *view, ChatMessageListModel &model, const ChatMessageList &list)
{
    model.setMessages(list);
    view->rebindVisible();
    view->scrollToBottom(false);
    layOut();
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values.at(values.size() / 2);
}

// An answer of tokens tokens streamed at the end of a conversation: a new record every 10
// tokens (200 tokens/s under the 50 ms update throttle), each update laid out and then
// painted in a frame of its own. The answer's row is added thinking, then the first update
// brings its first text; update and frame are the main thread's CPU time over the last 32
// updates; the stall is the longest turn, first and final included.
StreamFigures stream(int tokens)
{
    ThemeScope scope(VantleAppTheme::standard(VantleBrightness::Light));
    ChatMessageListModel model;
    auto *view = new ChatConversationView;
    scope.setChild(view);
    showRows(view, model);
    view->setModel(&model);
    scope.resize(760, 640);
    scope.show();
    ChatMessageList messages = conversation(20);
    model.setMessages(messages);
    view->scrollToBottom(false);
    QCoreApplication::processEvents();

    const QString full = answerOf(tokens);
    ChatMessage answer;
    answer.id = u"answer"_s;
    answer.role = ChatMessageRole::assistant;
    answer.createdAt = QDateTime::currentDateTime();
    answer.isStreaming = true;
    // The answer's row comes first, thinking, as the send adds it.
    StreamFigures figures;
    messages.append(std::make_shared<const ChatMessage>(answer));
    QElapsedTimer turn;
    turn.start();
    const double added = threadMilliseconds();
    update(view, model, messages);
    QCoreApplication::sendPostedEvents();
    view->viewport()->repaint();
    figures.rowAdded = threadMilliseconds() - added;
    figures.longestStall = turn.nsecsElapsed() / 1e6;
    QList<double> updates;
    QList<double> frames;
    const int step = 40;
    for (qsizetype length = step;; length += step) {
        const bool last = length >= full.size();
        answer.content = full.first(qMin(length, full.size()));
        answer.isStreaming = !last;
        messages.last() = std::make_shared<const ChatMessage>(answer);
        turn.start();
        const double start = threadMilliseconds();
        update(view, model, messages);
        const double laidOut = threadMilliseconds();
        QCoreApplication::sendPostedEvents();
        view->viewport()->repaint();
        const double painted = threadMilliseconds();
        figures.longestStall = qMax(figures.longestStall, turn.nsecsElapsed() / 1e6);
        if (length == step)
            figures.firstUpdate = painted - start;
        if (last) {
            figures.finalCommit = painted - start;
            break;
        }
        if (full.size() - length <= 32 * step) {
            updates.append(laidOut - start);
            frames.append(painted - laidOut);
        }
    }
    figures.update = median(updates);
    figures.frame = median(frames);
    return figures;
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
    showRows(view, model);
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
    const StreamFigures shortAnswer = stream(1000);
    const StreamFigures longAnswer = stream(64000);
    std::printf("answer row added, thinking: %.2f ms\n", longAnswer.rowAdded);
    std::printf("first update of an answer: %.2f ms (goal 16)\n", longAnswer.firstUpdate);
    std::printf("one update at 1,000 tokens: %.3f ms, then its frame %.3f ms\n",
                shortAnswer.update,
                shortAnswer.frame);
    std::printf("one update at 64,000 tokens: %.3f ms (goal 0.5), then its frame %.3f ms\n",
                longAnswer.update,
                longAnswer.frame);
    std::printf("final commit at 1,000 tokens: %.1f ms\n", shortAnswer.finalCommit);
    std::printf("final commit at 64,000 tokens: %.1f ms (goal 50; %.2f times, goal 3)\n",
                longAnswer.finalCommit,
                longAnswer.finalCommit / shortAnswer.finalCommit);
    std::printf("longest turn of the event loop while streaming: %.1f ms (goal 50)\n",
                qMax(shortAnswer.longestStall, longAnswer.longestStall));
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
