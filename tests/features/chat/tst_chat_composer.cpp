/*
 * Drives a ChatComposer with hand-made key and input-method events and checks when it sends, when
 * it breaks the line and how tall it grows. The choice of send key lives in a ChatSendShortcut,
 * built over in-memory preferences or over none, and a composer may also be given no shortcut at
 * all. The helpers deliver events with sendEvent, so an event has been handled by the time they
 * return and results can be read at once. The key table and the body of sendKeys() share column
 * names and the kFieldsOwn marker, so they must change together.
 */
#include "features/chat/chat_send_shortcut.h"
#include "features/chat/view/chat_composer.h"

#include "core/preferences.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

class TestChatComposer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sendKeys_data();
    void sendKeys();
    void preferenceIsReadOnceAndSharedByEveryComposer();
    void refusedWriteKeepsTheChoice();
    void lineBreakReadsAsNewLine();
    void replaceTextDropsTheComposition();
    void growsToFourLines();
};

namespace {

// repeat flags both the press and the release as auto-repeat, as a held key would; releaseOnly
// delivers a release that no press came before.
enum class Press { click, repeat, releaseOnly };

// -1: the field's own handling, which this test does not pin down.
constexpr int kFieldsOwn = -1;

// The events are built by hand because a row may need the auto-repeat flag or a release without
// its press. The text is a carriage return whatever the key, so the Key_A row carries it too and
// its resulting text says nothing about typing a letter.
void press(QWidget *target, int key, Qt::KeyboardModifiers modifiers, Press how)
{
    if (how != Press::releaseOnly) {
        QKeyEvent down(QEvent::KeyPress, key, modifiers, u"\r"_s, how == Press::repeat);
        QCoreApplication::sendEvent(target, &down);
    }
    // The release goes out in every mode, so a click row that expects one send also proves that
    // press and release together send once, not twice.
    QKeyEvent up(QEvent::KeyRelease, key, modifiers, u"\r"_s, how == Press::repeat);
    QCoreApplication::sendEvent(target, &up);
}

// The event has a preedit but no commit string, so the composition stays open and its text is not
// part of toPlainText().
void compose(QWidget *target, const QString &preedit)
{
    QInputMethodEvent event(preedit, {});
    QCoreApplication::sendEvent(target, &event);
}

} // namespace

// QTest stores column values by meta type. The macro has to stand outside any namespace, so it
// comes after the closing brace.
Q_DECLARE_METATYPE(Press)

void TestChatComposer::sendKeys_data()
{
    QTest::addColumn<bool>("sendWithShift");
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<Press>("how");
    QTest::addColumn<bool>("composing");
    QTest::addColumn<bool>("replyRunning");
    // Calls of the send callback that the row expects.
    QTest::addColumn<int>("sends");
    // 1 means that "hi" became "hi\n", 0 that it stayed "hi", and kFieldsOwn that the text is not
    // compared.
    QTest::addColumn<int>("lineBreak");

    const Qt::KeyboardModifiers none;
    const int enter = Qt::Key_Return;
    const int keypad = Qt::Key_Enter;
    // The keypad's Enter arrives with this modifier set, so a shortcut that compared the modifiers
    // for equality with none or Shift would fail the keypad rows.
    const Qt::KeyboardModifiers pad = Qt::KeypadModifier;
    const Qt::KeyboardModifiers shift = Qt::ShiftModifier;
    // clang-format off
    QTest::newRow("enter sends") << false << enter << none << Press::click << false << false << 1 << 0;
    QTest::newRow("keypad enter sends") << false << keypad << pad << Press::click << false << false << 1 << 0;
    QTest::newRow("shift+enter breaks the line") << false << enter << shift << Press::click << false << false << 0 << 1;
    QTest::newRow("shift+keypad enter breaks the line") << false << keypad << (shift | pad) << Press::click << false << false << 0 << 1;
    // Control, Alt and Meta must each keep Enter from sending. Whether the field then adds a line
    // is left open.
    QTest::newRow("control+enter is the field's") << false << enter << Qt::KeyboardModifiers(Qt::ControlModifier) << Press::click << false << false << 0 << kFieldsOwn;
    QTest::newRow("alt+enter is the field's") << false << enter << Qt::KeyboardModifiers(Qt::AltModifier) << Press::click << false << false << 0 << kFieldsOwn;
    QTest::newRow("meta+enter is the field's") << false << enter << Qt::KeyboardModifiers(Qt::MetaModifier) << Press::click << false << false << 0 << kFieldsOwn;
    // A held Enter must neither send again nor add lines, so the text has to stay "hi".
    QTest::newRow("repeat is swallowed") << false << enter << none << Press::repeat << false << false << 0 << 0;
    QTest::newRow("release alone is swallowed") << false << enter << none << Press::releaseOnly << false << false << 0 << 0;
    // Enter during a composition belongs to the input method and must not send. The 0 for the line
    // break is not checked here, since sendKeys() skips the text while composing.
    QTest::newRow("composition passes") << false << enter << none << Press::click << true << false << 0 << 0;
    // Enter must do nothing while a reply runs; falling back to a line break would change the text
    // and fail the row.
    QTest::newRow("reply running: nothing") << false << enter << none << Press::click << false << true << 0 << 0;
    QTest::newRow("other key types") << false << int(Qt::Key_A) << none << Press::click << false << false << 0 << 0;
    // With the preference on, the two roles swap: Shift+Enter sends and plain Enter breaks the
    // line.
    QTest::newRow("shift pref: shift+enter sends") << true << enter << shift << Press::click << false << false << 1 << 0;
    QTest::newRow("shift pref: shift+keypad enter sends") << true << keypad << (shift | pad) << Press::click << false << false << 1 << 0;
    QTest::newRow("shift pref: enter breaks the line") << true << enter << none << Press::click << false << false << 0 << 1;
    QTest::newRow("shift pref: keypad enter breaks the line") << true << keypad << pad << Press::click << false << false << 0 << 1;
    // Shift alone is not enough to send: with Control held as well, the key goes back to the
    // field.
    QTest::newRow("shift pref: control+shift+enter") << true << enter << (shift | Qt::ControlModifier) << Press::click << false << false << 0 << kFieldsOwn;
    QTest::newRow("shift pref: repeat is swallowed") << true << enter << shift << Press::repeat << false << false << 0 << 0;
    QTest::newRow("shift pref: composition passes") << true << enter << shift << Press::click << true << false << 0 << 0;
    QTest::newRow("shift pref: reply running") << true << enter << shift << Press::click << false << true << 0 << 0;
    // clang-format on
}

void TestChatComposer::sendKeys()
{
    QFETCH(bool, sendWithShift);
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(Press, how);
    QFETCH(bool, composing);
    QFETCH(bool, replyRunning);
    QFETCH(int, sends);
    QFETCH(int, lineBreak);

    const std::unique_ptr<Preferences> preferences = Preferences::inMemory();
    // Stored before the shortcut is built, since a value written after its first read is not seen.
    preferences->setBoolean(u"chat.sendWithShiftEnter"_s, sendWithShift);
    ChatSendShortcut shortcut(preferences.get());
    ChatComposer composer(&shortcut);
    QCOMPARE(shortcut.sendWithShiftEnter(), sendWithShift);
    int sent = 0;
    // A composer without a callback stands for a running reply. The counter cannot move in these
    // rows, so the unchanged text is their real check.
    if (!replyRunning)
        composer.setOnSend([&sent] { ++sent; });
    composer.setPlainText(u"hi"_s);
    // setPlainText() leaves the cursor at the start; without this move a break would give "\nhi"
    // instead of "hi\n".
    composer.moveCursor(QTextCursor::End);
    if (composing)
        compose(&composer, u"ni"_s);
    // Guards the set-up: had the preedit not taken, the composition rows would be testing a plain
    // Enter.
    QCOMPARE(composer.isComposing(), composing);

    press(&composer, key, modifiers, how);

    QCOMPARE(sent, sends);
    // kFieldsOwn matches neither branch below, so those rows check the send count alone.
    const QString text = composer.toPlainText();
    if (lineBreak == 1)
        QCOMPARE(text, u"hi\n"_s);
    else if (lineBreak == 0 && !composing && key != Qt::Key_A)
        QCOMPARE(text, u"hi"_s);
}

void TestChatComposer::preferenceIsReadOnceAndSharedByEveryComposer()
{
    const std::unique_ptr<Preferences> preferences = Preferences::inMemory();
    ChatSendShortcut shortcut(preferences.get());
    ChatComposer first(&shortcut);
    ChatComposer second(&shortcut);
    QVERIFY(!shortcut.sendWithShiftEnter());
    // A value stored behind its back after the first read is not read again.
    preferences->setBoolean(u"chat.sendWithShiftEnter"_s, true);
    // Building one more composer on the same shortcut must not cause a second read of the
    // preference.
    ChatComposer third(&shortcut);
    QVERIFY(!shortcut.sendWithShiftEnter());

    QSignalSpy changed(&shortcut, &ChatSendShortcut::changed);
    // A successful select() stores the choice, puts it to use and signals once.
    QVERIFY(shortcut.select(true));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(preferences->boolean(u"chat.sendWithShiftEnter"_s), std::optional<bool>(true));
    // Both composers were built before the choice changed, so they pass only if the new choice
    // reaches existing composers instead of being fixed when they are built.
    for (ChatComposer *composer : {&first, &second}) {
        int sent = 0;
        composer->setOnSend([&sent] { ++sent; });
        press(composer, Qt::Key_Return, {}, Press::click);
        QCOMPARE(sent, 0);
        press(composer, Qt::Key_Return, Qt::ShiftModifier, Press::click);
        QCOMPARE(sent, 1);
    }

    // A new run reads the stored choice.
    ChatSendShortcut restarted(preferences.get());
    ChatComposer after(&restarted);
    QVERIFY(restarted.sendWithShiftEnter());
}

// Without preferences the choice has nowhere to be stored, so select() returns false, keeps the
// old value and emits nothing. A choice that took effect anyway would be gone at the next start.
void TestChatComposer::refusedWriteKeepsTheChoice()
{
    ChatSendShortcut shortcut(nullptr);
    QSignalSpy changed(&shortcut, &ChatSendShortcut::changed);
    QVERIFY(!shortcut.select(true));
    QVERIFY(!shortcut.sendWithShiftEnter());
    QCOMPARE(changed.count(), 0);
}

// The composer has no shortcut here and Shift+Enter still breaks the line, so null stands for the
// default keys. The break must read back as one plain newline.
void TestChatComposer::lineBreakReadsAsNewLine()
{
    ChatComposer composer(nullptr);
    QTest::keyClicks(&composer, u"one"_s);
    press(&composer, Qt::Key_Return, Qt::ShiftModifier, Press::click);
    QTest::keyClicks(&composer, u"two"_s);
    QCOMPARE(composer.toPlainText(), u"one\ntwo"_s);
}

void TestChatComposer::replaceTextDropsTheComposition()
{
    ChatComposer composer(nullptr);
    compose(&composer, u"pin"_s);
    QVERIFY(composer.isComposing());
    composer.replaceText(u"seeded"_s);
    QVERIFY(!composer.isComposing());
    QCOMPARE(composer.toPlainText(), u"seeded"_s);
    // Six is the length of "seeded": the cursor goes to the end, ready for more typing.
    QCOMPARE(composer.textCursor().position(), 6);
    int sent = 0;
    composer.setOnSend([&sent] { ++sent; });
    // An open composition would keep this Enter from sending, so the send shows that none is left.
    press(&composer, Qt::Key_Return, {}, Press::click);
    QCOMPARE(sent, 1);
}

// Heights are compared with each other, not with pixel counts, which depend on the font. Each is
// read right after setPlainText() without running the event loop, so the composer must resize
// itself at once. Seven lines must come out exactly as tall as four.
void TestChatComposer::growsToFourLines()
{
    ChatComposer composer(nullptr);
    // The width is far more than a one-letter line needs, so nothing wraps and the line count is
    // that of the newlines.
    composer.resize(300, composer.sizeHint().height());
    composer.show();
    const int one = composer.height();
    composer.setPlainText(u"a\nb"_s);
    const int two = composer.height();
    QVERIFY(two > one);
    composer.setPlainText(u"a\nb\nc\nd"_s);
    const int four = composer.height();
    QVERIFY(four > two);
    composer.setPlainText(u"a\nb\nc\nd\ne\nf\ng"_s);
    QCOMPARE(composer.height(), four);
}

QTEST_MAIN(TestChatComposer)
#include "tst_chat_composer.moc"
