/*
 * Checks how the stored choice between Enter and Shift+Enter reaches the text fields of the chat.
 * ChatSendShortcut reads the choice from Preferences once and keeps it, and followSendShortcut
 * ties a ComposerTextEdit to it, so that a later select changes each tied field. The tests look at
 * the flag and also click the keys and count the sends, which shows that the field acts on the
 * flag.
 */
#include "features/chat/chat_send_shortcut.h"
#include "features/chat/view/follow_send_shortcut.h"

#include "core/preferences.h"
#include "platform/controls/composer_text_edit.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

class TestChatSendShortcut : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void storedChoiceSetsTheField_data();
    void storedChoiceSetsTheField();
    void preferenceIsReadOnceAndSharedByEveryField();
    void refusedWriteKeepsTheChoice();
};

namespace {

// How many sends a click of Enter and then of Shift+Enter made.
QPair<int, int> sendsOf(ComposerTextEdit &field)
{
    int sent = 0;
    field.setOnSend([&sent] { ++sent; });
    QTest::keyClick(&field, Qt::Key_Return);
    // Remembers the count after plain Enter, so that the sends of the second click can be told
    // apart by subtraction.
    const int byEnter = sent;
    QTest::keyClick(&field, Qt::Key_Return, Qt::ShiftModifier);
    // The callback holds a reference to the local counter, so it has to be removed before the
    // function returns.
    field.setOnSend({});
    return {byEnter, sent - byEnter};
}

} // namespace

void TestChatSendShortcut::storedChoiceSetsTheField_data()
{
    QTest::addColumn<bool>("noShortcut");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<bool>("sendWithShift");

    QTest::newRow("no shortcut: enter sends") << true << QVariant() << false;
    QTest::newRow("nothing stored: enter sends") << false << QVariant() << false;
    QTest::newRow("stored enter") << false << QVariant(false) << false;
    QTest::newRow("stored shift+enter") << false << QVariant(true) << true;
    // A text where a boolean belongs is not converted; the choice falls back to plain Enter.
    QTest::newRow("mistyped value: enter sends") << false << QVariant(u"yes"_s) << false;
}

void TestChatSendShortcut::storedChoiceSetsTheField()
{
    QFETCH(bool, noShortcut);
    QFETCH(QVariant, stored);
    QFETCH(bool, sendWithShift);

    const std::unique_ptr<Preferences> preferences = Preferences::inMemory();
    // The value is stored under its own type, so that the mistyped row really puts a text there.
    // An invalid QVariant stores nothing.
    if (stored.typeId() == QMetaType::Bool)
        preferences->setBoolean(u"chat.sendWithShiftEnter"_s, stored.toBool());
    else if (stored.isValid())
        preferences->setString(u"chat.sendWithShiftEnter"_s, stored.toString());
    ChatSendShortcut shortcut(preferences.get());
    ComposerTextEdit field;
    followSendShortcut(&field, noShortcut ? nullptr : &shortcut);
    QCOMPARE(field.sendWithShiftEnter(), sendWithShift);
    QCOMPARE(sendsOf(field), sendWithShift ? qMakePair(0, 1) : qMakePair(1, 0));
}

void TestChatSendShortcut::preferenceIsReadOnceAndSharedByEveryField()
{
    const std::unique_ptr<Preferences> preferences = Preferences::inMemory();
    ChatSendShortcut shortcut(preferences.get());
    ComposerTextEdit first;
    ComposerTextEdit second;
    followSendShortcut(&first, &shortcut);
    followSendShortcut(&second, &shortcut);
    QVERIFY(!shortcut.sendWithShiftEnter());
    // A value stored behind its back after the first read is not read again.
    preferences->setBoolean(u"chat.sendWithShiftEnter"_s, true);
    ComposerTextEdit third;
    followSendShortcut(&third, &shortcut);
    QVERIFY(!shortcut.sendWithShiftEnter());
    QVERIFY(!third.sendWithShiftEnter());

    QSignalSpy changed(&shortcut, &ChatSendShortcut::changed);
    // A successful select returns true, signals once and writes the preference, so a later run
    // finds the choice.
    QVERIFY(shortcut.select(true));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(preferences->boolean(u"chat.sendWithShiftEnter"_s), std::optional<bool>(true));
    // The third field was tied after the first read and must follow along with the others, without
    // being tied again.
    for (ComposerTextEdit *field : {&first, &second, &third})
        QCOMPARE(sendsOf(*field), qMakePair(0, 1));

    // A new run reads the stored choice.
    ChatSendShortcut restarted(preferences.get());
    ComposerTextEdit after;
    followSendShortcut(&after, &restarted);
    QVERIFY(restarted.sendWithShiftEnter());
    QVERIFY(after.sendWithShiftEnter());
}

void TestChatSendShortcut::refusedWriteKeepsTheChoice()
{
    // Without preferences there is nowhere to write, so select must report failure, keep plain
    // Enter and send no signal.
    ChatSendShortcut shortcut(nullptr);
    ComposerTextEdit field;
    followSendShortcut(&field, &shortcut);
    QSignalSpy changed(&shortcut, &ChatSendShortcut::changed);
    QVERIFY(!shortcut.select(true));
    QVERIFY(!shortcut.sendWithShiftEnter());
    QCOMPARE(changed.count(), 0);
    QCOMPARE(sendsOf(field), qMakePair(1, 0));
}

QTEST_MAIN(TestChatSendShortcut)
#include "tst_chat_send_shortcut.moc"
