// The organisation pages' lists: the first screen of a member list of 100 and of 2,000 members
// (painted cards in a list view, so the larger list should cost little more), and appending
// the 2nd and the 100th page of audit events (only the new rows should cost).

#include "features/account/member_quota_card_delegate.h"
#include "features/account/member_quota_list_model.h"
#include "features/account/org_audit_event_delegate.h"
#include "features/account/org_audit_event_model.h"

#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QListView>
#include <QTextStream>

#include <algorithm>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Times two list views with their models and delegates and compares a large case with a small one.
// Each round calls firstScreen for both member lists and appendPage with 1 and with 99 pages
// shown; main then prints the medians and their ratios. Both helpers build a new scope, theme,
// view and model per call, so no round inherits rows or layout from the one before, and they start
// the timer only after that set-up. The limit of 1.5 is printed beside the ratios but does not
// affect the exit code.
constexpr int kRounds = 15;
// Events per page. appendPage(1) adds rows 10 to 19 and appendPage(99) adds rows 990 to 999, so
// both add the same number of rows.
constexpr int kAuditPage = 10;

// The amounts cycle with different periods so that the cards vary. Member 200 gets usedUsd 6,
// computeUsd 5 and pct 50. The pct values run up to 149 in the large list, so it also holds
// members over 100; the list of 100 stops at 99.
QList<MemberQuotaMember> members(int count)
{
    QList<MemberQuotaMember> list;
    for (int i = 0; i < count; ++i) {
        Json json = {{"userId", "u" + std::to_string(i)},
                     {"display_name", "Member " + std::to_string(i)},
                     {"role", "member"},
                     {"usedUsd", i % 97},
                     {"computeUsd", i % 13},
                     {"pct", i % 150},
                     {"config", {{"quotaUsd", 100}, {"tags", {"ops", "eu-west"}}}}};
        list.append(MemberQuotaMember::fromJson(json));
    }
    return list;
}

// Each event changes two fields, so each row has a difference to show: event 5 raises the quota
// from 5 to 6 and turns the status from active to frozen.
QList<OrgAuditEvent> auditEvents(int count)
{
    QList<OrgAuditEvent> list;
    for (int i = 0; i < count; ++i) {
        list.append(
            OrgAuditEvent::fromJson({{"action", "quota.set"},
                                     {"created_at", "2026-12-01T10:00:00Z"},
                                     {"actor_label", "Ada"},
                                     {"before", {{"quota_usd", i}, {"status", "active"}}},
                                     {"after", {{"quota_usd", i + 1}, {"status", "frozen"}}}}));
    }
    return list;
}

// Sorts its own copy, so the caller's order is kept. The list must not be empty. With 15 rounds it
// returns the value at index 7; an even count would give the upper of the two middle values.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Shows the members and paints the first screen.
double firstScreen(const QList<MemberQuotaMember> &list)
{
    AppStringsScope scope;
    auto *theme = new ThemeScope(VantleAppTheme::standard(VantleBrightness::Light));
    scope.setChild(theme);
    auto *view = new QListView;
    view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setResizeMode(QListView::Adjust);
    // The view lays rows out 50 at a time and returns to the event loop between batches, so the
    // first screen need not wait for the layout of 2,000 rows.
    view->setLayoutMode(QListView::Batched);
    view->setBatchSize(50);
    theme->setChild(view);
    auto *model = new MemberQuotaListModel(view);
    view->setModel(model);
    view->setItemDelegate(new MemberQuotaCardDelegate(view));
    // Lets the widget go through its normal show and layout without a window appearing; it has to
    // be set before show.
    scope.setAttribute(Qt::WA_DontShowOnScreen);
    scope.resize(720, 900);
    scope.show();
    // Showing and polishing the still empty view happens here, outside the measured time.
    QApplication::processEvents();
    QElapsedTimer timer;
    timer.start();
    model->setMembers(list, false);
    // Layout and painting would otherwise wait for the event loop. This call and the grab force
    // both to happen before the timer is read.
    view->doItemsLayout();
    view->viewport()->grab();
    return timer.nsecsElapsed() / 1e6;
}

// Appends one page after pages already shown, and paints.
double appendPage(int pagesShown)
{
    AppStringsScope scope;
    auto *theme = new ThemeScope(VantleAppTheme::standard(VantleBrightness::Light));
    scope.setChild(theme);
    auto *view = new QListView;
    view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setResizeMode(QListView::Adjust);
    view->setLayoutMode(QListView::Batched);
    view->setBatchSize(50);
    theme->setChild(view);
    auto *model = new OrgAuditEventModel(view);
    view->setModel(model);
    view->setItemDelegate(new OrgAuditEventDelegate(view));
    scope.setAttribute(Qt::WA_DontShowOnScreen);
    scope.resize(720, 900);
    scope.show();
    // Holds the page still to be appended as well, so no event is created while the timer runs.
    const QList<OrgAuditEvent> all = auditEvents((pagesShown + 1) * kAuditPage);
    model->setEvents(all.mid(0, pagesShown * kAuditPage));
    view->doItemsLayout();
    view->viewport()->grab();
    // Handles what the first layout and paint left in the queue, so that it is not counted as part
    // of the append.
    QApplication::processEvents();
    QElapsedTimer timer;
    timer.start();
    // The model receives the whole list and the index of the first new row: 10 of 20 events, or
    // 990 of 1,000.
    model->appendFrom(all, pagesShown * kAuditPage);
    QApplication::processEvents();
    view->viewport()->grab();
    return timer.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    // Must come before the QApplication, whose constructor chooses the platform plugin.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTextStream out(stdout);
    const QList<MemberQuotaMember> small = members(100);
    const QList<MemberQuotaMember> large = members(2000);
    std::vector<double> smallTimes, largeTimes, secondTimes, hundredthTimes;
    // The four cases take turns within a round, so a slow spell of the machine touches all of them
    // and distorts the ratios less.
    for (int round = 0; round < kRounds; ++round) {
        smallTimes.push_back(firstScreen(small));
        largeTimes.push_back(firstScreen(large));
        secondTimes.push_back(appendPage(1));
        hundredthTimes.push_back(appendPage(99));
    }
    const double members100 = median(smallTimes);
    const double members2000 = median(largeTimes);
    const double second = median(secondTimes);
    const double hundredth = median(hundredthTimes);
    out << "member quotas, first screen:  100 members " << members100 << " ms, 2000 members "
        << members2000 << " ms, ratio " << members2000 / members100 << " (at most 1.5)\n";
    out << "audit log, append a page:     2nd " << second << " ms, 100th " << hundredth
        << " ms, ratio " << hundredth / second << " (at most 1.5)\n";
    return 0;
}
