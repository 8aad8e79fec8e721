/*
 * Sends synthetic key and input method events to a ComposerTextEdit and checks when Enter calls
 * the send handler, when it breaks the line and when the field's own handling applies. The rows of
 * sendKeys_data vary the modifiers, the key state, an open composition and the send preference,
 * and sendKeys builds a fresh field for each row. The helpers deliver events directly with
 * sendEvent, so the key tests need neither a shown window nor focus. The remaining tests follow a
 * composition to its end and the field's height as its text and font change.
 */
#include "platform/controls/composer_text_edit.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Holding a key down yields repeat events. A release with no press before it can reach a field
// that gained focus while the key was already down.
enum class Press { click, repeat, releaseOnly };

// The field's own handling, which this test does not pin down.
const QString kFieldsOwn = u"?"_s;

// Delivery is synchronous, so the field has handled the events when this returns. With repeat,
// both the press and the release carry the auto-repeat flag. The event text is a carriage return
// whatever the key, so the Key_A row does not type an "a".
void press(QWidget *target, int key, Qt::KeyboardModifiers modifiers, Press how)
{
    if (how != Press::releaseOnly) {
        QKeyEvent down(QEvent::KeyPress, key, modifiers, u"\r"_s, how == Press::repeat);
        QCoreApplication::sendEvent(target, &down);
    }
    QKeyEvent up(QEvent::KeyRelease, key, modifiers, u"\r"_s, how == Press::repeat);
    QCoreApplication::sendEvent(target, &up);
}

// The event has preedit text but no commit string, so it opens a composition without adding
// anything to the document.
void compose(QWidget *target, const QString &preedit)
{
    QInputMethodEvent event(preedit, {});
    QCoreApplication::sendEvent(target, &event);
}

} // namespace

Q_DECLARE_METATYPE(Press)

class TestComposerTextEdit : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sendKeys_data();
    void sendKeys();
    void commitEndsTheComposition();
    void replaceTextDropsTheComposition();
    void growsToFourLines();
};

void TestComposerTextEdit::sendKeys_data()
{
    QTest::addColumn<bool>("sendWithShift");
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<Press>("how");
    QTest::addColumn<bool>("composing");
    QTest::addColumn<bool>("replyRunning");
    QTest::addColumn<int>("sends");
    // The document's own text afterwards: Shift+Enter's break is U+2028, Enter's a new block.
    QTest::addColumn<QString>("document");

    // Default-constructed flags mean no modifier. A named constant also gives the row the exact
    // type of its column, which QTest checks when a value is streamed in.
    const Qt::KeyboardModifiers none;
    const int enter = Qt::Key_Return;
    const int keypad = Qt::Key_Enter;
    const Qt::KeyboardModifiers pad = Qt::KeypadModifier;
    const Qt::KeyboardModifiers shift = Qt::ShiftModifier;
    const QString kept = u"hi"_s;
    const QString lineBreak = u"hi\u2028"_s;
    const QString newBlock = u"hi\u2029"_s;
    // clang-format off
    QTest::newRow("enter sends") << false << enter << none << Press::click << false << false << 1 << kept;
    QTest::newRow("keypad enter sends") << false << keypad << pad << Press::click << false << false << 1 << kept;
    QTest::newRow("shift+enter breaks the line") << false << enter << shift << Press::click << false << false << 0 << lineBreak;
    QTest::newRow("shift+keypad enter breaks the line") << false << keypad << (shift | pad) << Press::click << false << false << 0 << lineBreak;
    // Control, Alt and Meta are wrapped because a bare enumerator has type Qt::KeyboardModifier,
    // not the column's Qt::KeyboardModifiers. Joining shift and pad needs no wrapping, since both
    // are flags already.
    QTest::newRow("control+enter is the field's") << false << enter << Qt::KeyboardModifiers(Qt::ControlModifier) << Press::click << false << false << 0 << kFieldsOwn;
    QTest::newRow("alt+enter is the field's") << false << enter << Qt::KeyboardModifiers(Qt::AltModifier) << Press::click << false << false << 0 << kFieldsOwn;
    QTest::newRow("meta+enter is the field's") << false << enter << Qt::KeyboardModifiers(Qt::MetaModifier) << Press::click << false << false << 0 << kFieldsOwn;
    QTest::newRow("repeat is swallowed") << false << enter << none << Press::repeat << false << false << 0 << kept;
    QTest::newRow("release alone is swallowed") << false << enter << none << Press::releaseOnly << false << false << 0 << kept;
    QTest::newRow("composition passes") << false << enter << none << Press::click << true << false << 0 << kFieldsOwn;
    QTest::newRow("reply running: nothing") << false << enter << none << Press::click << false << true << 0 << kept;
    // The cast makes the enumerator an int to match the "key" column.
    QTest::newRow("other key types") << false << int(Qt::Key_A) << none << Press::click << false << false << 0 << kFieldsOwn;
    QTest::newRow("shift pref: shift+enter sends") << true << enter << shift << Press::click << false << false << 1 << kept;
    QTest::newRow("shift pref: shift+keypad enter sends") << true << keypad << (shift | pad) << Press::click << false << false << 1 << kept;
    QTest::newRow("shift pref: enter breaks the line") << true << enter << none << Press::click << false << false << 0 << newBlock;
    QTest::newRow("shift pref: keypad enter breaks the line") << true << keypad << pad << Press::click << false << false << 0 << newBlock;
    QTest::newRow("shift pref: control+shift+enter") << true << enter << (shift | Qt::ControlModifier) << Press::click << false << false << 0 << kFieldsOwn;
    QTest::newRow("shift pref: repeat is swallowed") << true << enter << shift << Press::repeat << false << false << 0 << kept;
    QTest::newRow("shift pref: composition passes") << true << enter << shift << Press::click << true << false << 0 << kFieldsOwn;
    QTest::newRow("shift pref: reply running") << true << enter << shift << Press::click << false << true << 0 << kept;
    // clang-format on
}

void TestComposerTextEdit::sendKeys()
{
    QFETCH(bool, sendWithShift);
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(Press, how);
    QFETCH(bool, composing);
    QFETCH(bool, replyRunning);
    QFETCH(int, sends);
    QFETCH(QString, document);

    ComposerTextEdit field;
    field.setSendWithShiftEnter(sendWithShift);
    QCOMPARE(field.sendWithShiftEnter(), sendWithShift);
    int sent = 0;
    // A running reply is represented by leaving the send handler unset. Enter must then do
    // nothing: no send, and no line break either, so the text stays "hi".
    if (!replyRunning)
        field.setOnSend([&sent] { ++sent; });
    field.setPlainText(u"hi"_s);
    // setPlainText leaves the caret at the start, and a break made there would land before "hi"
    // instead of after it.
    field.moveCursor(QTextCursor::End);
    if (composing)
        compose(&field, u"ni"_s);
    // Confirms the precondition first: without an open composition, the composing rows would test
    // a plain Enter.
    QCOMPARE(field.isComposing(), composing);

    press(&field, key, modifiers, how);

    QCOMPARE(sent, sends);
    // For rows left to the field, the check ends with the send count; what the key did to the text
    // is not compared.
    if (document == kFieldsOwn)
        return;
    // toRawText keeps U+2028 and U+2029 distinct, whereas toPlainText turns both into "\n" and
    // would hide which break was made.
    QCOMPARE(field.document()->toRawText(), document);
    // Both breaks read as one plain line break, so the caret counts alike in both.
    const QString plain = document == u"hi"_s ? document : u"hi\n"_s;
    QCOMPARE(field.toPlainText(), plain);
    // Either separator takes one position, so the caret is at 3 after a break and stays at 2 when
    // the text was kept.
    QCOMPARE(field.textCursor().position(), plain.size());
}

// The same Enter is pressed twice: during the composition it must not send, and after the commit
// it must send once.
void TestComposerTextEdit::commitEndsTheComposition()
{
    ComposerTextEdit field;
    int sent = 0;
    field.setOnSend([&sent] { ++sent; });
    compose(&field, u"ni"_s);
    press(&field, Qt::Key_Return, {}, Press::click);
    QCOMPARE(sent, 0);
    // A default-constructed event has an empty preedit, so this one event both inserts the
    // committed character and closes the composition.
    QInputMethodEvent commit;
    commit.setCommitString(u"\u4f60"_s);
    QCoreApplication::sendEvent(&field, &commit);
    QVERIFY(!field.isComposing());
    // Just the ending is compared, because the Enter pressed during the composition was the
    // field's to handle and its effect on the text is not fixed here.
    QVERIFY(field.toPlainText().endsWith(u"\u4f60"_s));
    press(&field, Qt::Key_Return, {}, Press::click);
    QCOMPARE(sent, 1);
}

// Replacing the text must close the composition without any commit event, put the caret after the
// new text (position 6 for "seeded") and let the next Enter send at once.
void TestComposerTextEdit::replaceTextDropsTheComposition()
{
    ComposerTextEdit field;
    compose(&field, u"pin"_s);
    QVERIFY(field.isComposing());
    field.replaceText(u"seeded"_s);
    QVERIFY(!field.isComposing());
    QCOMPARE(field.toPlainText(), u"seeded"_s);
    QCOMPARE(field.textCursor().position(), 6);
    int sent = 0;
    field.setOnSend([&sent] { ++sent; });
    press(&field, Qt::Key_Return, {}, Press::click);
    QCOMPARE(sent, 1);
}

void TestComposerTextEdit::growsToFourLines()
{
    ComposerTextEdit field;
    // The width is fixed at 300 so that the long line below has to wrap. The height starts from
    // the size hint and is the one-line baseline for the later comparisons.
    field.resize(300, field.sizeHint().height());
    field.show();
    const int one = field.height();
    QCOMPARE(field.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    field.setPlainText(u"a\nb"_s);
    const int two = field.height();
    QVERIFY(two > one);
    // A line wrapped at the field's width counts as the lines it takes.
    field.setPlainText(QStringList(60, u"word"_s).join(u' '));
    // Sixty words joined by spaces make 299 characters in a single block, so a height taken from
    // the number of blocks would still be that of one line.
    QVERIFY(field.height() > one);
    field.setPlainText(u"a\nb\nc\nd"_s);
    const int four = field.height();
    QVERIFY(four > two);
    QCOMPARE(field.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    field.setPlainText(u"a\nb\nc\nd\ne\nf\ng"_s);
    // Seven lines get the height of four, and from there the scroll bar is allowed to appear.
    QCOMPARE(field.height(), four);
    QCOMPARE(field.verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    // A larger font set afterwards makes each line taller.
    QFont larger = field.font();
    larger.setPointSizeF(larger.pointSizeF() * 2);
    field.setFont(larger);
    // The field still holds seven lines, so this compares the four-line cap in the doubled font
    // with the cap in the old one.
    QVERIFY(field.height() > four);
    field.setPlainText(u"a"_s);
    QCOMPARE(field.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QVERIFY(field.height() < four);
}

QTEST_MAIN(TestComposerTextEdit)
#include "tst_composer_text_edit.moc"
