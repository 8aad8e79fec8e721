/*
 * Checks the small value types that the development engine shares: the two-language exception, the
 * run cancellation, the enumeration names and the activity log. Each is built directly and asked
 * for its result, with no process, clock or timer involved. The cancellation tests follow one
 * path: an owner's token feeds a run's own token, which signals once and from then on makes
 * check() throw. For the table-driven tests, Qt Test calls the method ending in _data first and
 * then runs its partner once per row.
 */
#include "core/task_owner.h"
#include "features/dev_agent/dev_agent_texts.h"
#include "features/dev_agent/engine/development_access.h"
#include "features/dev_agent/engine/development_activity_kind.h"
#include "features/dev_agent/engine/development_activity_log.h"
#include "features/dev_agent/engine/development_attachment_kind.h"
#include "features/dev_agent/engine/development_exception.h"
#include "features/dev_agent/engine/development_run_cancellation.h"
#include "features/dev_agent/engine/development_run_interrupted.h"

#include <QTest>

#include <optional>

using namespace Qt::StringLiterals;

class TestDevelopmentVocabulary : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void messageChoosesLanguageAndAppendsDetails_data();
    void messageChoosesLanguageAndAppendsDetails();
    void toStringIsEnglishWithDetails();
    void exceptionFromTableKeepsBothLanguages();
    void cancelTwiceThenCheckThrowsEachTime();
    void ownerEndCancelsRun();
    void cancelledOwnerCancelsAtOnce();
    void enumerationNames_data();
    void enumerationNames();
    void accessOrderIsFixed();
    void activityWithRecordedOrderReplacesIt_data();
    void activityWithRecordedOrderReplacesIt();
};

// The details are not translated: they follow the chosen text after a line break in either
// language. A null QString as details must add no line break.
void TestDevelopmentVocabulary::messageChoosesLanguageAndAppendsDetails_data()
{
    QTest::addColumn<QString>("details");
    QTest::addColumn<bool>("chinese");
    QTest::addColumn<QString>("expected");
    QTest::newRow("english") << QString() << false << u"Failed"_s;
    QTest::newRow("chinese") << QString() << true << u"CN"_s;
    QTest::newRow("english with details") << u"x"_s << false << u"Failed\nx"_s;
    QTest::newRow("chinese with details") << u"x"_s << true << u"CN\nx"_s;
}

void TestDevelopmentVocabulary::messageChoosesLanguageAndAppendsDetails()
{
    QFETCH(QString, details);
    QFETCH(bool, chinese);
    QFETCH(QString, expected);
    const DevelopmentException error(u"Failed"_s, u"CN"_s, details);
    QCOMPARE(error.message(chinese), expected);
}

// toString() takes no language and uses the English text, so logs read the same whatever the user
// has chosen. what() must give the same text as UTF-8 bytes.
void TestDevelopmentVocabulary::toStringIsEnglishWithDetails()
{
    QCOMPARE(DevelopmentException(u"Failed"_s, u"CN"_s).toString(), u"Failed"_s);
    const DevelopmentException detailed(u"Failed"_s, u"CN"_s, u"stderr text"_s);
    QCOMPARE(detailed.toString(), u"Failed\nstderr text"_s);
    QCOMPARE(QString::fromUtf8(detailed.what()), u"Failed\nstderr text"_s);
}

void TestDevelopmentVocabulary::exceptionFromTableKeepsBothLanguages()
{
    // The exception receives a pointer to a member function, not a finished string, so it can call
    // the same entry on both the English and the Chinese table.
    const DevelopmentException error(&DevAgentTexts::attachmentCountLimit);
    QCOMPARE(error.english(), u"Attach up to 10 items."_s);
    QCOMPARE(error.chinese(), DevAgentTexts(AppStrings::chinese()).attachmentCountLimit());
    // Needed beside the check above, which would also pass if the Chinese table merely returned
    // the English sentence.
    QVERIFY(error.chinese() != error.english());
    QCOMPARE(error.message(true), error.chinese());
    QVERIFY(error.details().isEmpty());
}

void TestDevelopmentVocabulary::cancelTwiceThenCheckThrowsEachTime()
{
    DevelopmentRunCancellation cancellation;
    QVERIFY(!cancellation.isCancelled());
    // On a token that is not cancelled, check() must simply return; an exception here would fail
    // the test.
    cancellation.check();
    int cancelledSignals = 0;
    // The signal is delivered within cancel(), as sender and receiver share a thread, so the
    // counter can be read straight afterwards without an event loop.
    connect(cancellation.token().get(), &CancelToken::cancelled, this, [&cancelledSignals] {
        ++cancelledSignals;
    });
    cancellation.cancel();
    cancellation.cancel();
    // The second cancel() has no effect: listeners hear of a cancellation once, so they need no
    // guard of their own against repeats.
    QCOMPARE(cancelledSignals, 1);
    // Both pointers serve only to compare addresses. Neither may be dereferenced once its handler
    // has ended, since the exception object may be gone by then.
    const DevelopmentRunInterrupted *first = nullptr;
    for (int i = 0; i < 2; ++i) {
        const DevelopmentRunInterrupted *caught = nullptr;
        try {
            cancellation.check();
        } catch (const DevelopmentRunInterrupted &interrupted) {
            caught = &interrupted;
        }
        QVERIFY(caught);
        // In the first round there is nothing to compare with, so the address check starts with
        // the second.
        if (first)
            QCOMPARE(caught, first);
        first = caught;
    }
    QVERIFY(cancellation.isCancelled());
}

void TestDevelopmentVocabulary::ownerEndCancelsRun()
{
    // Held by pointer so that the owner can end in the middle of the test while the run lives on.
    // Destroying a TaskOwner cancels its token, and the run must follow without being told
    // separately.
    auto owner = std::make_unique<TaskOwner>();
    DevelopmentRunCancellation cancellation(owner->token());
    QVERIFY(!cancellation.isCancelled());
    owner.reset();
    QVERIFY(cancellation.isCancelled());
}

void TestDevelopmentVocabulary::cancelledOwnerCancelsAtOnce()
{
    const std::shared_ptr<CancelToken> owner = CancelToken::create();
    owner->cancel();
    // The owner was cancelled before the two were linked, so waiting for its signal would be too
    // late. The constructor has to look at the owner's present state as well.
    const DevelopmentRunCancellation cancellation(owner);
    QVERIFY(cancellation.isCancelled());
}

void TestDevelopmentVocabulary::enumerationNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("parsedBack");
    // Gives the short name, the toString() form and the name after a round trip through the
    // parser. The parsed value is dereferenced unchecked, so the name must be one the parser
    // knows.
    const auto access = [](DevelopmentAccess value) {
        return QList<QString>{
            developmentAccessName(value),
            toString(value),
            developmentAccessName(*developmentAccessFromName(developmentAccessName(value)))};
    };
    const QList<QString> readOnly = access(DevelopmentAccess::readOnly);
    QTest::newRow("access") << readOnly[0] << readOnly[1] << readOnly[2];
    const DevelopmentActivityKind fileAdded = DevelopmentActivityKind::fileAdded;
    QTest::newRow("activity") << developmentActivityKindName(fileAdded) << toString(fileAdded)
                              << developmentActivityKindName(
                                     *developmentActivityKindFromName(u"fileAdded"));
    const DevelopmentAttachmentKind folder = DevelopmentAttachmentKind::folder;
    QTest::newRow("attachment") << developmentAttachmentKindName(folder) << toString(folder)
                                << developmentAttachmentKindName(
                                       *developmentAttachmentKindFromName(u"folder"));
}

void TestDevelopmentVocabulary::enumerationNames()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QString, parsedBack);
    // toString() is the type name, a point and the short name. This line alone would accept any
    // prefix, so the list below pins the full text.
    QVERIFY(text.endsWith(u'.' + name));
    QCOMPARE(parsedBack, name);
    static const QStringList kExpected{u"DevelopmentAccess.readOnly"_s,
                                       u"DevelopmentActivityKind.fileAdded"_s,
                                       u"DevelopmentAttachmentKind.folder"_s};
    QVERIFY2(kExpected.contains(text), qPrintable(text));
}

void TestDevelopmentVocabulary::accessOrderIsFixed()
{
    // The numbers themselves are fixed: inserting or reordering enumerators shifts them and fails
    // here, even if the names still match.
    QCOMPARE(static_cast<int>(DevelopmentAccess::workspaceWrite), 0);
    QCOMPARE(static_cast<int>(DevelopmentAccess::readOnly), 1);
    QCOMPARE(static_cast<int>(DevelopmentAccess::fullAccess), 2);
    // The parser accepts the short name only, so the qualified text from toString() cannot be fed
    // back into it.
    QVERIFY(!developmentAccessFromName(u"DevelopmentAccess.readOnly"));
    QCOMPARE(developmentActivityKindName(DevelopmentActivityKind::diagnostic), u"diagnostic"_s);
    // An empty optional is unequal to any value, so this also proves that the name was recognised.
    QVERIFY(developmentAttachmentKindFromName(u"image") == DevelopmentAttachmentKind::image);
}

void TestDevelopmentVocabulary::activityWithRecordedOrderReplacesIt_data()
{
    // Each step records (order, title, running); the log then holds "order:title" in order.
    QTest::addColumn<QList<qint64>>("orders");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QList<bool>>("runningAfter");
    QTest::newRow("running then finished") << QList<qint64>{0, 0} << QStringList{u"ls"_s, u"ls"_s}
                                           << QStringList{u"0:ls"_s} << QList<bool>{false};
    QTest::newRow("same order twice, later wins")
        << QList<qint64>{3, 3} << QStringList{u"first"_s, u"second"_s} << QStringList{u"3:second"_s}
        << QList<bool>{false};
    // Traced: 0:a and 2:b are stored, 1:c goes between them, and the second 2 replaces b with d.
    // That leaves a, c, d; the first two were recorded as running, and d, being the last step, was
    // not.
    QTest::newRow("others kept in order")
        << QList<qint64>{0, 2, 1, 2} << QStringList{u"a"_s, u"b"_s, u"c"_s, u"d"_s}
        << QStringList{u"0:a"_s, u"1:c"_s, u"2:d"_s} << QList<bool>{true, true, false};
}

void TestDevelopmentVocabulary::activityWithRecordedOrderReplacesIt()
{
    QFETCH(QList<qint64>, orders);
    QFETCH(QStringList, titles);
    QFETCH(QStringList, expected);
    QFETCH(QList<bool>, runningAfter);
    DevelopmentActivityLog log;
    // Orders and titles are read by the same index, so a row needs a title for each order.
    for (qsizetype i = 0; i < orders.size(); ++i) {
        // Every step but the last is still running.
        log.record(DevelopmentActivity{.order = orders[i],
                                       .kind = DevelopmentActivityKind::command,
                                       .title = titles[i],
                                       .running = i + 1 < orders.size()});
    }
    QStringList shown;
    QList<bool> running;
    for (const DevelopmentActivity &entry : log.entries()) {
        // The number is filled in first and the title last, so a percent mark within a title
        // cannot be taken for a placeholder.
        shown.append(u"%1:%2"_s.arg(entry.order).arg(entry.title));
        running.append(entry.running);
    }
    QCOMPARE(shown, expected);
    QCOMPARE(running, runningAfter);
}

QTEST_GUILESS_MAIN(TestDevelopmentVocabulary)
#include "tst_development_vocabulary.moc"
