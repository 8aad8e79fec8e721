/*
 * Tests the chat history panel: how conversations are grouped under day labels, filtered by a
 * search, drawn as rows and selected. The Fixture puts a panel under a string table and a theme,
 * gives it a clock that stands still and records the ids it reports as chosen. Tests feed it
 * through setSessions() and read the outcome from the panel's model, its body state and its list
 * view. Day labels depend on the local time zone, so the file has its own main(), which sets one
 * with clock changes before the application object is made.
 */
#include "core/strings/app_strings.h"
#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "shell/session_history_delegate.h"
#include "shell/session_history_grouping.h"
#include "shell/session_history_model.h"
#include "shell/session_history_panel.h"

#include "support/manual_clock.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QTest>

#include <ctime>

using namespace Qt::StringLiterals;

namespace {

// Local time, which under this file's main() means Berlin time.
QDateTime local(int year, int month, int day, int hour, int minute = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute));
}

AssistantSessionSummary session(const QString &id,
                                const QString &title,
                                const QDateTime &updatedAt,
                                const QString &preview = {})
{
    return {id, title, updatedAt, preview};
}

const QDateTime kNow = local(2024, 6, 15, 10);

// Three conversations of two days; the second one matches "abc" only by its preview.
QList<AssistantSessionSummary> sampleSessions()
{
    // Seen from 15 June the first two are of today and the third of yesterday, so unfiltered they
    // make five rows: two labels and three titles.
    return {session(u"1"_s, u"Project ABC plan"_s, local(2024, 6, 15, 9)),
            session(u"2"_s, u"Groceries"_s, local(2024, 6, 15, 8), u"notes about abc"_s),
            session(u"3"_s, u"Travel"_s, local(2024, 6, 14, 20))};
}

// The rows as shown: a day label as "[label]", a conversation as its title.
QStringList shownRows(const SessionHistoryModel &model)
{
    // Goes through the model's display text, so it shows labels in the current language and only
    // the rows left by a search.
    QStringList rows;
    for (int row = 0; row < model.rowCount(); ++row) {
        const QString text = model.index(row).data().toString();
        rows << (model.rowKind(row) == SessionHistoryModel::RowKind::dateLabel ? u"[%1]"_s.arg(text)
                                                                               : text);
    }
    return rows;
}

// A panel under a theme and a string table, as the shell places it.
struct Fixture
{
    explicit Fixture(const AppStrings &table = AppStrings::english()) : scope(table)
    {
        auto *themeScope = new ThemeScope;
        scope.setChild(themeScope);
        // The callback keeps only the id, so a test can compare the choices and their order as a
        // plain list of strings.
        panel = new SessionHistoryPanel(
            [this](const AssistantSessionSummary &chosen) { selected << chosen.id; }, clock);
        themeScope->setChild(panel);
        scope.resize(300, 600);
        // isVisible() is true only when the parents are shown too, so the visibility checks need
        // the top widget on screen.
        scope.show();
    }

    // Declared before scope, so it exists when the constructor hands it to the panel and is
    // destroyed after scope. Starting at kNow, it makes 15 June 2024 today whenever the test runs.
    ManualClock clock{kNow};
    AppStringsScope scope;
    SessionHistoryPanel *panel = nullptr;
    QStringList selected;
};

} // namespace

class TestSessionHistoryPanel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs a slot of this name before the others, and if it fails the test functions are
    // not run.
    void initTestCase();
    void dayLabels_data();
    void dayLabels();
    void labelsFollowTheLanguage();
    void groupsByFirstSeenLabel();
    void searchFiltersTitlesAndPreviews_data();
    void searchFiltersTitlesAndPreviews();
    void bodyPrecedence_data();
    void bodyPrecedence();
    void searchHiddenAndClearedWhenTheListEmpties();
    void rowsAre34HighAndTheSelectedOneIsFilled();
    void longTitlesAreCutOnOneLine();
    void clickingARowSelectsItsConversation();
};

void TestSessionHistoryPanel::initTestCase()
{
    // main() set the zone before Qt read any date; make sure it took, or the clock-change
    // rows below would prove nothing.
    QCOMPARE(local(2024, 3, 30, 12).offsetFromUtc(), 3600);
    // Berlin is one hour ahead of UTC on 30 March and two on 1 April, so the two offsets together
    // show that the clock change is in effect.
    QCOMPARE(local(2024, 4, 1, 12).offsetFromUtc(), 7200);
}

// Each row gives the current time, the time of a conversation and the label expected for it.
// Labels go by calendar days in local time, not by hours elapsed.
void TestSessionHistoryPanel::dayLabels_data()
{
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QDateTime>("updatedAt");
    QTest::addColumn<QString>("label");

    QTest::newRow("earlier today") << kNow << local(2024, 6, 15, 0, 0) << u"Today"_s;
    // Only 10 hours and 1 minute before now, but on another calendar day.
    QTest::newRow("23:59 yesterday") << kNow << local(2024, 6, 14, 23, 59) << u"Yesterday"_s;
    QTest::newRow("two days ago") << kNow << local(2024, 6, 13, 12) << u"2024-06-13"_s;
    // A time in the future gets its plain date; there is no label for tomorrow.
    QTest::newRow("tomorrow") << kNow << local(2024, 6, 16, 8) << u"2024-06-16"_s;
    QTest::newRow("padded date") << kNow << local(2024, 3, 7, 8) << u"2024-03-07"_s;
    // 22:30 UTC on 14 June is 00:30 on 15 June in Berlin, so the conversation belongs to today
    // although its UTC date is the day before.
    QTest::newRow("UTC time read in local time")
        << kNow << QDateTime(QDate(2024, 6, 14), QTime(22, 30), Qt::UTC) << u"Today"_s;
    // 31 March 2024 has 23 hours in Berlin: its midnight lies 23 h before the next one.
    QTest::newRow("day after clocks go forward")
        << local(2024, 4, 1, 10) << local(2024, 3, 31, 12) << u"Yesterday"_s;
    // One hour apart, yet yesterday. The two midnights lie 23 hours apart, so dividing that gap by
    // 24 and rounding down would give 0 days and the label Today.
    QTest::newRow("just after midnight after clocks go forward")
        << local(2024, 4, 1, 0, 30) << local(2024, 3, 31, 23, 30) << u"Yesterday"_s;
    QTest::newRow("on the day clocks go forward")
        << local(2024, 3, 31, 10) << local(2024, 3, 31, 1) << u"Today"_s;
    // 27 October 2024 has 25 hours.
    QTest::newRow("day after clocks go back")
        << local(2024, 10, 28, 0, 30) << local(2024, 10, 27, 0, 30) << u"Yesterday"_s;
    // The two midnights lie 49 hours apart. Two calendar days is past yesterday, so the date is
    // shown.
    QTest::newRow("two days across clocks going back")
        << local(2024, 10, 28, 23) << local(2024, 10, 26, 23, 30) << u"2024-10-26"_s;
}

void TestSessionHistoryPanel::dayLabels()
{
    QFETCH(QDateTime, now);
    QFETCH(QDateTime, updatedAt);
    QFETCH(QString, label);

    // The current time is passed in, so this needs neither a panel nor a clock.
    QCOMPARE(SessionHistory::historyDateLabel(AppStrings::english(), updatedAt, now), label);
}

void TestSessionHistoryPanel::labelsFollowTheLanguage()
{
    Fixture f;
    f.panel->setSessions(sampleSessions());
    QCOMPARE(shownRows(*f.panel->model()).first(), u"[Today]"_s);
    QCOMPARE(f.panel->findChild<QLabel *>(u"session-history-title"_s)->text(), u"Chat history"_s);

    // Swaps the table under a panel that already has its rows. No new list is set, so the labels,
    // heading and placeholder have to update by themselves, while the titles stay as they are.
    f.scope.setStrings(AppStrings::chinese());

    QCOMPARE(shownRows(*f.panel->model()),
             QStringList(
                 {u"[今天]"_s, u"Project ABC plan"_s, u"Groceries"_s, u"[昨天]"_s, u"Travel"_s}));
    QCOMPARE(f.panel->findChild<QLabel *>(u"session-history-title"_s)->text(), u"对话历史"_s);
    QCOMPARE(f.panel->searchField()->placeholderText(), u"搜索对话"_s);
}

void TestSessionHistoryPanel::groupsByFirstSeenLabel()
{
    Fixture f;
    // The days alternate on purpose: C is of today but comes after B of yesterday. It has to join
    // A under the existing label instead of starting a second Today, and E joins B in the same
    // way.
    f.panel->setSessions({session(u"a"_s, u"A"_s, local(2024, 6, 15, 9)),
                          session(u"b"_s, u"B"_s, local(2024, 6, 14, 9)),
                          session(u"c"_s, u"C"_s, local(2024, 6, 15, 7)),
                          session(u"d"_s, u"D"_s, local(2024, 6, 1, 7)),
                          session(u"e"_s, u"E"_s, local(2024, 6, 14, 1))});

    QCOMPARE(shownRows(*f.panel->model()),
             QStringList({u"[Today]"_s,
                          u"A"_s,
                          u"C"_s,
                          u"[Yesterday]"_s,
                          u"B"_s,
                          u"E"_s,
                          u"[2024-06-01]"_s,
                          u"D"_s}));
}

// The columns hold what is typed, the query the panel should make of it, the rows left, and the
// message shown in place of a list.
void TestSessionHistoryPanel::searchFiltersTitlesAndPreviews_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("message");

    const QStringList all{
        u"[Today]"_s, u"Project ABC plan"_s, u"Groceries"_s, u"[Yesterday]"_s, u"Travel"_s};
    // Spaces alone trim to an empty query, which filters nothing.
    QTest::newRow("only spaces") << u"   "_s << QString() << all << QString();
    // The query loses the spaces around it but keeps its capitals; matching ignores case, so "ABC"
    // also finds "notes about abc". Yesterday has no match left, so its label goes too.
    QTest::newRow("any letter case, spaces around")
        << u"  ABC "_s << u"ABC"_s
        << QStringList({u"[Today]"_s, u"Project ABC plan"_s, u"Groceries"_s}) << QString();
    // "Groceries" stays because its preview contains the word, though its title does not.
    QTest::newRow("preview only") << u"NOTES"_s << u"NOTES"_s
                                  << QStringList({u"[Today]"_s, u"Groceries"_s}) << QString();
    QTest::newRow("yesterday only")
        << u"trav"_s << u"trav"_s << QStringList({u"[Yesterday]"_s, u"Travel"_s}) << QString();
    QTest::newRow("nothing matches")
        << u"zzz"_s << u"zzz"_s << QStringList() << u"No matching chats"_s;
}

void TestSessionHistoryPanel::searchFiltersTitlesAndPreviews()
{
    QFETCH(QString, typed);
    QFETCH(QString, query);
    QFETCH(QStringList, rows);
    QFETCH(QString, message);

    Fixture f;
    f.panel->setSessions(sampleSessions());
    // Sends real key presses one at a time, so the filter goes through each partial word before
    // the final state is checked.
    QTest::keyClicks(f.panel->searchField(), typed);

    QCOMPARE(f.panel->query(), query);
    QCOMPARE(shownRows(*f.panel->model()), rows);
    // The expected body follows from the expected rows: none left means the no-match message
    // instead of the list.
    QCOMPARE(f.panel->body(),
             rows.isEmpty() ? SessionHistoryPanel::Body::noMatches
                            : SessionHistoryPanel::Body::list);
    QCOMPARE(f.panel->messageText(), message);
}

// Sets the order in which the states win: loading first, then an error, then the list, then the
// text for no chats.
void TestSessionHistoryPanel::bodyPrecedence_data()
{
    QTest::addColumn<bool>("loading");
    QTest::addColumn<std::optional<QString>>("error");
    QTest::addColumn<bool>("hasSessions");
    QTest::addColumn<SessionHistoryPanel::Body>("body");
    QTest::addColumn<QString>("message");

    using Body = SessionHistoryPanel::Body;
    const std::optional<QString> failure = u"Server unavailable"_s;
    const std::optional<QString> none;
    // All three conditions hold at once here, so only the order of precedence decides. Loading
    // shows no message text, even with an error set.
    QTest::newRow("loading over error and list")
        << true << failure << true << Body::loading << QString();
    QTest::newRow("loading, nothing yet") << true << none << false << Body::loading << QString();
    // The panel itself puts an error before a list that is still there; whether an error is passed
    // at all is up to its owner.
    QTest::newRow("error over list")
        << false << failure << true << Body::error << u"Server unavailable"_s;
    QTest::newRow("error, empty list")
        << false << failure << false << Body::error << u"Server unavailable"_s;
    QTest::newRow("list") << false << none << true << Body::list << QString();
    QTest::newRow("empty") << false << none << false << Body::noChats << u"No chats yet"_s;
}

void TestSessionHistoryPanel::bodyPrecedence()
{
    QFETCH(bool, loading);
    QFETCH(std::optional<QString>, error);
    QFETCH(bool, hasSessions);
    QFETCH(SessionHistoryPanel::Body, body);
    QFETCH(QString, message);

    Fixture f;
    f.panel->setSessions(hasSessions ? sampleSessions() : QList<AssistantSessionSummary>());
    f.panel->setLoading(loading);
    f.panel->setErrorMessage(error);

    QCOMPARE(f.panel->body(), body);
    QCOMPARE(f.panel->messageText(), message);
    // The list has to be hidden in the other states, not just covered by a message.
    QCOMPARE(f.panel->listView()->isVisible(), body == SessionHistoryPanel::Body::list);
}

void TestSessionHistoryPanel::searchHiddenAndClearedWhenTheListEmpties()
{
    Fixture f;
    // With no conversations there is nothing to search, so the field starts hidden.
    QVERIFY(!f.panel->searchField()->isVisible());

    f.panel->setSessions(sampleSessions());
    QVERIFY(f.panel->searchField()->isVisible());
    QTest::keyClicks(f.panel->searchField(), u"trav"_s);
    QCOMPARE(f.panel->model()->matchCount(), 1);

    // Signed out, or another organisation: the list goes empty first.
    f.panel->setSessions({});
    // Hiding the field is not enough: its text and the query must be emptied too, or the next list
    // would be filtered by a word nobody can see.
    QVERIFY(!f.panel->searchField()->isVisible());
    QCOMPARE(f.panel->searchField()->text(), QString());
    QCOMPARE(f.panel->query(), QString());
    QCOMPARE(f.panel->messageText(), u"No chats yet"_s);

    f.panel->setSessions(sampleSessions());
    // All three are back, so no trace of "trav" was left in the model.
    QCOMPARE(f.panel->model()->matchCount(), 3);

    // A new list that is not empty keeps what the user is searching for.
    QTest::keyClicks(f.panel->searchField(), u"trav"_s);
    // Drops the first conversation and keeps Groceries and Travel, so the kept query still finds
    // one.
    f.panel->setSessions(sampleSessions().mid(1));
    QCOMPARE(f.panel->query(), u"trav"_s);
    QCOMPARE(f.panel->model()->matchCount(), 1);
}

void TestSessionHistoryPanel::rowsAre34HighAndTheSelectedOneIsFilled()
{
    Fixture f;
    f.panel->setSessions(sampleSessions());
    f.panel->setSelectedSessionId(u"2"_s);
    QListView *list = f.panel->listView();
    const SessionHistoryModel &model = *f.panel->model();
    // rowOfSession() returns an optional. Reading it unchecked is fine here because the id is in
    // the sample list and no search is active.
    const QModelIndex chosen = model.index(*model.rowOfSession(u"2"_s));
    const QModelIndex other = model.index(*model.rowOfSession(u"1"_s));

    QCOMPARE(list->visualRect(chosen).height(), 34);
    QCOMPARE(list->visualRect(other).height(), 34);
    QVERIFY(chosen.data(SessionHistoryModel::SelectedRole).toBool());
    QVERIFY(!other.data(SessionHistoryModel::SelectedRole).toBool());
    // Assistive technology reads the selection from the view's selection model.
    QVERIFY(list->selectionModel()->isSelected(chosen));
    QVERIFY(!list->selectionModel()->isSelected(other));

    // Paints the list into an image, so the fill can be checked as drawn and not only as a role of
    // the model.
    const QImage image = list->viewport()->grab().toImage();
    const VantleColorScheme &scheme = ThemeScope::of(list).scheme;
    const auto fillAt = [&](const QModelIndex &index) {
        const QRect rect = list->visualRect(index);
        // Samples near the right end of the row at half its height, where the short sample titles
        // do not reach, so the pixel shows the row's background.
        return image.pixelColor(rect.right() - 16, rect.center().y()).rgb();
    };
    QCOMPARE(fillAt(chosen), scheme.secondaryContainer.rgb());
    QVERIFY(fillAt(other) != scheme.secondaryContainer.rgb());

    // Clearing the selection has to reach both places that hold it, the model's role and the
    // view's selection model.
    f.panel->setSelectedSessionId(std::nullopt);
    QVERIFY(!chosen.data(SessionHistoryModel::SelectedRole).toBool());
    QVERIFY(!list->selectionModel()->hasSelection());
}

void TestSessionHistoryPanel::longTitlesAreCutOnOneLine()
{
    const auto style =
        SessionHistoryDelegate::Style::standard(VantleAppTheme::standard(VantleBrightness::Light));
    const QFont font = style.titleStyle.font();
    const int rowWidth = 200;
    // The width left for text: the inset of the list and the padding of the row are each taken off
    // on both sides.
    const int room = rowWidth - 2 * (style.listInsetX + style.rowPaddingX);
    const QString longTitle = u"A very long conversation title that cannot fit in the panel"_s;

    const QString cut = SessionHistoryDelegate::elidedTitle(longTitle, font, rowWidth, style);
    QVERIFY2(cut.endsWith(u'…'), qPrintable(cut));
    // Measured with the ellipsis included, since that has to fit in the row as well.
    QVERIFY(QFontMetricsF(font).horizontalAdvance(cut) <= room);
    QCOMPARE(SessionHistoryDelegate::elidedTitle(u"Short"_s, font, rowWidth, style), u"Short"_s);
    // A line break in a title would otherwise need a second line in a row of fixed height.
    QVERIFY(!SessionHistoryDelegate::elidedTitle(u"Two\nlines"_s, font, rowWidth, style)
                 .contains(u'\n'));
}

void TestSessionHistoryPanel::clickingARowSelectsItsConversation()
{
    Fixture f;
    f.panel->setSessions(sampleSessions());
    QListView *list = f.panel->listView();
    const SessionHistoryModel &model = *f.panel->model();

    // Clicks go to the viewport, because visualRect() gives positions in its coordinates.
    QTest::mouseClick(list->viewport(),
                      Qt::LeftButton,
                      {},
                      list->visualRect(model.index(*model.rowOfSession(u"3"_s))).center());
    // A day label is not a conversation.
    QTest::mouseClick(
        list->viewport(), Qt::LeftButton, {}, list->visualRect(model.index(0)).center());
    // Two clicks but one id: row 0 is the label for today, and clicking it reports nothing.
    QCOMPARE(f.selected, QStringList({u"3"_s}));

    list->setFocus();
    // Making a row current must not choose it; only the Return key after it adds the second id.
    list->setCurrentIndex(model.index(*model.rowOfSession(u"1"_s)));
    QTest::keyClick(list, Qt::Key_Return);
    QCOMPARE(f.selected, QStringList({u"3"_s, u"1"_s}));
}

int main(int argc, char *argv[])
{
    // Before Qt reads any local time: a zone with clock changes.
    qputenv("TZ", "Europe/Berlin");
    // Makes the C library take up the new TZ value.
    tzset();
    QApplication app(argc, argv);
    // Made after the application object, since its slots create widgets, which need a
    // QApplication.
    TestSessionHistoryPanel test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_session_history_panel.moc"
