/*
 * Checks that binding new text to a chat bubble does not restyle its box, while a message that
 * turns into an error does. The test shows a bubble inside a theme scope, lets the first styling
 * pass, and then counts style change events on the box while it binds a second message with the
 * same id. The counter is attached between the two binds, so the initial styling is left out.
 */
#include "features/chat/view/chat_message_bubble.h"

#include "core/theme/theme_scope.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Counts the style changes a widget is told of: each style sheet set on it is one.
class StyleChanges : public QObject
{
public:
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::StyleChange)
            ++count;
        // Returning false lets the event go on to the box, so counting does not alter what is
        // being watched.
        return false;
    }
};

// The id is the same on each call, so a second bind looks like an update of one message and not
// like another message.
std::shared_ptr<const ChatMessage> answer(const QString &content, bool streaming, bool failed)
{
    ChatMessage message;
    message.id = u"a1"_s;
    message.role = ChatMessageRole::assistant;
    message.content = content;
    message.isStreaming = streaming;
    if (failed)
        message.error = u"The answer stopped."_s;
    return std::make_shared<const ChatMessage>(message);
}

} // namespace

class TestChatMessageBubble : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void styledOnlyForItsState_data();
    void styledOnlyForItsState();
};

void TestChatMessageBubble::styledOnlyForItsState_data()
{
    QTest::addColumn<bool>("streaming");
    QTest::addColumn<bool>("failed");
    QTest::addColumn<bool>("restyled");
    QTest::newRow("streamed text") << true << false << false;
    QTest::newRow("finished text") << false << false << false;
    // The first bind in the test has no error, so in this row the error appears with the second
    // one.
    QTest::newRow("an error") << false << true << true;
}

void TestChatMessageBubble::styledOnlyForItsState()
{
    QFETCH(bool, streaming);
    QFETCH(bool, failed);
    QFETCH(bool, restyled);
    ThemeScope scope(VantleAppTheme::standard(VantleBrightness::Light));
    auto *bubble = new ChatMessageBubble(nullptr);
    scope.setChild(bubble);
    const auto bind = [bubble](std::shared_ptr<const ChatMessage> message) {
        ChatBubbleBinding binding;
        binding.message = std::move(message);
        binding.onQuote = [](const ChatMessage &) {
        };
        bubble->bind(std::move(binding));
    };
    bind(answer(u"Here is"_s, streaming, false));
    scope.resize(600, 400);
    scope.show();
    // Styling done on first show must be over before the counter is attached, or it would be
    // counted as a restyle.
    QVERIFY(QTest::qWaitForWindowExposed(&scope));
    auto *box = bubble->findChild<QWidget *>(u"chat-bubble-box"_s);
    QVERIFY(box);
    StyleChanges changes;
    box->installEventFilter(&changes);
    bind(answer(u"Here is the **answer** in full."_s, streaming, failed));
    // Hiding and showing inside the counted span also catches a restyle that happens when the
    // bubble becomes visible.
    bubble->hide();
    bubble->show();
    // Glyph icons come from a shared cache, so the box's style changes are what tell a restyle.
    QCOMPARE(changes.count > 0, restyled);
}

QTEST_MAIN(TestChatMessageBubble)
#include "tst_chat_message_bubble.moc"
