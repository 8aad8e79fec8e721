/*
 * Exercises a printer that is one shared object: text goes in through debugPrint, is cut into
 * lines, and reaches a replaceable sink in bursts separated by pauses. The cases collect the
 * sink's output in a list, directly or through DebugPrintCapture, and compare it with what was
 * printed. Lines held back by pacing arrive only once the event loop runs or flush is called, so a
 * case has to do one or the other before expecting them.
 */
#include "core/debug_printer.h"
#include "support/debug_print_capture.h"

#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;

class TestDebugPrinter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup();
    void printsOnlyInQa_data();
    void printsOnlyInQa();
    void splitsLines();
    void pacingDelaysButNeverDropsOrReorders();
    void flushWritesEverythingAtOnce();
};

// Qt Test runs this after every case and data row, even one that failed early. The sinks capture a
// local list by reference, so one left installed would write into a destroyed list.
void TestDebugPrinter::cleanup()
{
    DebugPrinter &printer = DebugPrinter::instance();
    printer.setSink({});
    printer.setPacing(DebugPrinter::kDefaultBurstCharacters, DebugPrinter::kDefaultPause);
    printer.setEnabled(false);
}

void TestDebugPrinter::printsOnlyInQa_data()
{
    QTest::addColumn<AppEnvironment>("environment");
    QTest::addColumn<bool>("prints");
    QTest::newRow("dev") << AppEnvironment::dev << false;
    QTest::newRow("qa") << AppEnvironment::qa << true;
    QTest::newRow("prod") << AppEnvironment::prod << false;
}

void TestDebugPrinter::printsOnlyInQa()
{
    QFETCH(AppEnvironment, environment);
    QFETCH(bool, prints);

    QStringList lines;
    DebugPrinter &printer = DebugPrinter::instance();
    printer.setSink([&lines](const QString &line) { lines.append(line); });
    printer.install(environment);
    debugPrint(QStringLiteral("[api] GET /api/models"));
    QCOMPARE(lines, prints ? QStringList{QStringLiteral("[api] GET /api/models")} : QStringList());
}

void TestDebugPrinter::splitsLines()
{
    DebugPrintCapture capture;
    debugPrint(QStringLiteral("one\ntwo\n\nfour"));
    QCOMPARE(
        capture.lines(),
        QStringList(
            {QStringLiteral("one"), QStringLiteral("two"), QString(), QStringLiteral("four")}));
}

void TestDebugPrinter::pacingDelaysButNeverDropsOrReorders()
{
    QStringList lines;
    DebugPrinter &printer = DebugPrinter::instance();
    printer.setEnabled(true);
    printer.setSink([&lines](const QString &line) { lines.append(line); });
    // Each line is 10 characters plus its line break: two fit in a burst of 22.
    printer.setPacing(22, 30ms);

    QStringList expected;
    for (int i = 0; i < 7; ++i) {
        const QString line = QStringLiteral("line-%1....").arg(i).left(10);
        expected.append(line);
        debugPrint(line);
    }
    // Each line costs 11, so two use up 2 * 11 = 22 and the other five of the seven wait.
    QCOMPARE(lines, expected.mid(0, 2));
    QCOMPARE(printer.pendingLines(), 5);
    // A line printed during the pause waits its turn behind the queued ones.
    debugPrint(QStringLiteral("late"));
    expected.append(QStringLiteral("late"));
    QTRY_COMPARE_WITH_TIMEOUT(lines, expected, 2000);
    QCOMPARE(printer.pendingLines(), 0);
}

void TestDebugPrinter::flushWritesEverythingAtOnce()
{
    QStringList lines;
    DebugPrinter &printer = DebugPrinter::instance();
    printer.setEnabled(true);
    printer.setSink([&lines](const QString &line) { lines.append(line); });
    // The burst of 1 is smaller than "a" plus its line break, yet one line still goes out. The 10
    // s pause ensures that only flush can deliver the rest.
    printer.setPacing(1, 10s);
    debugPrint(QStringLiteral("a\nb\nc"));
    QCOMPARE(lines.size(), 1);
    printer.flush();
    QCOMPARE(lines, QStringList({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
}

QTEST_GUILESS_MAIN(TestDebugPrinter)
#include "tst_debug_printer.moc"
