/*
 * Builds the dialog's widgets once and refills them from its state object. The constructor starts
 * the load; each changed() signal and each change followed by m_scopes leads to refresh(), which
 * picks one of three stacked pages: progress, failure or rows. The rows are thrown away and
 * rebuilt on each pass that shows them, together with m_lines, their plain text copy. showEvent()
 * fits the width to the window.
 */
#include "features/account/member_activity_dialog.h"

#include "core/credit_units.h"
#include "core/detached_task.h"
#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "core/theme/vantle_text_scale_boundary.h"
#include "core/theme/vantle_tokens.h"
#include "features/account/account_texts.h"
#include "platform/controls/circular_progress_indicator.h"
#include "platform/controls/window_fitted_scroll_area.h"
#include "platform/navigation/app_navigator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;
using namespace VantleToken;

namespace {

constexpr int kMaxWidth = 560;
// Wide enough that the longest switch label stays on one line.
constexpr int kMinWidth = 480;
// Taken off the window's width once, which leaves 24 on each side of a centred dialog.
constexpr int kWindowInset = 48;
constexpr int kWindowMargin = 200;

} // namespace

// The state is a child of the dialog and goes with it. The service is held by reference there, so
// it has to outlive the dialog.
MemberActivityDialog::MemberActivityDialog(MemberQuotaMember member,
                                           OrgManagementService &service,
                                           QWidget *parent)
    : QWidget(parent), m_state(new MemberActivityDialogState(std::move(member), service, this))
{
    setObjectName(u"member-activity-dialog"_s);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(kPaddingXl, kPaddingXl, kPaddingXl, kPaddingL);
    outer->setSpacing(kPaddingL);
    m_title = new QLabel;
    m_title->setObjectName(u"member-activity-title"_s);
    m_title->setWordWrap(true);
    outer->addWidget(m_title);

    m_stack = new QStackedWidget;
    m_progress = new QWidget;
    auto *progressLayout = new QVBoxLayout(m_progress);
    progressLayout->addWidget(new CircularProgressIndicator, 0, Qt::AlignCenter);
    m_failure = new QWidget;
    auto *failureLayout = new QVBoxLayout(m_failure);
    m_failureText = new QLabel;
    m_failureText->setObjectName(u"member-activity-error"_s);
    m_failureText->setWordWrap(true);
    m_failureText->setAlignment(Qt::AlignCenter);
    m_retry = new QPushButton;
    m_retry->setObjectName(u"member-activity-retry"_s);
    m_retry->setProperty("variant", u"text"_s);
    failureLayout->addWidget(m_failureText);
    failureLayout->addWidget(m_retry, 0, Qt::AlignCenter);
    m_rows = new QWidget;
    m_rowsLayout = new QVBoxLayout(m_rows);
    m_rowsLayout->setContentsMargins(0, 0, kPaddingS, 0);
    m_rowsLayout->setSpacing(kPaddingXs);
    // The order of these three calls sets the page numbers used in refresh(): 0 for progress, 1
    // for failure, 2 for rows.
    m_stack->addWidget(m_progress);
    m_stack->addWidget(m_failure);
    m_stack->addWidget(new WindowFittedScrollArea(m_rows, kWindowMargin, kControlHeight));
    outer->addWidget(m_stack, 1);

    auto *actions = new QHBoxLayout;
    actions->addStretch();
    m_close = new QPushButton;
    m_close->setObjectName(u"member-activity-close"_s);
    m_close->setProperty("variant", u"text"_s);
    m_close->setMinimumSize(kControlHeight * 2, kControlHeight);
    actions->addWidget(m_close);
    outer->addLayout(actions);

    connect(m_retry, &QPushButton::clicked, this, [this] {
        runDetached(m_state->load(), u"[account] member activity"_s);
    });
    connect(m_close, &QPushButton::clicked, this, [this] {
        // Without a navigator above the dialog the click does nothing.
        if (AppNavigator *navigator = AppNavigator::of(this))
            navigator->pop();
    });
    // Connected after the widgets are built and before the load starts: a QCoro task runs at once
    // up to its first suspension, so load() already emits changed() during the call below and
    // refresh() touches the labels and the stack.
    connect(m_state, &MemberActivityDialogState::changed, this, [this] { refresh(); });
    runDetached(m_state->load(), u"[account] member activity"_s);
    refresh();
}

QStringList MemberActivityDialog::shownLines() const
{
    return m_lines;
}

void MemberActivityDialog::showEvent(QShowEvent *event)
{
    const int windowWidth = window()->width();
    // In a window 500 wide the maximum is min(560, 452) = 452, and the minimum drops from 480 to
    // 452 with it; at 1000 the range is 480 to 560. The minimum is capped by the maximum because
    // Qt would otherwise let the minimum win and the dialog would outgrow its window.
    const int maximum = std::min(kMaxWidth, std::max(0, windowWidth - kWindowInset));
    setMinimumWidth(std::min(kMinWidth, maximum));
    setMaximumWidth(maximum);
    QWidget::showEvent(event);
}

void MemberActivityDialog::refresh()
{
    const AppStrings &table = strings(this);
    const AccountTexts texts(table);
    const VantleAppTheme &theme = ThemeScope::of(this);
    const qreal scale = VantleTextScaleBoundary::of(this);
    m_title->setText(texts.activityLabel() + u" — "_s + m_state->member().label());
    m_title->setFont(theme.components.dialog.titleStyle.font(scale));
    m_retry->setText(table.retryLabel());
    m_close->setText(table.closeLabel());

    const std::optional<MemberActivity> &activity = m_state->activity();
    // Progress takes over only while there is nothing to show; a reload leaves the earlier rows in
    // place.
    if (m_state->isLoading() && !activity) {
        m_stack->setCurrentIndex(0);
        return;
    }
    // In the same way a failed reload does not replace an activity that was loaded before.
    if (!activity && m_state->errorMessage()) {
        m_failureText->setText(*m_state->errorMessage());
        m_stack->setCurrentIndex(1);
        return;
    }
    m_stack->setCurrentIndex(2);
    // takeAt() returns null once the layout is empty. Spacings and the final stretch have no
    // widget, and deleting their null pointer does nothing.
    while (QLayoutItem *item = m_rowsLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_lines.clear();
    // With no activity, loading or error the page still fills: a total of zero and two headings
    // without rows.
    const MemberActivity shown = activity.value_or(MemberActivity());
    const QString unit = table.creditsUnit();
    auto *total = new QLabel(texts.totalThisCycle() + u" "_s + formatCredits(shown.totalUsd, unit));
    total->setObjectName(u"member-activity-total"_s);
    QFont bold = total->font();
    bold.setBold(true);
    total->setFont(bold);
    m_rowsLayout->addWidget(total);
    m_lines.append(total->text());
    // Adds a heading and its rows to both the layout and m_lines, so the two stay in step. The
    // heading appears even when the list is empty.
    auto section = [this, &bold](const QString &title,
                                 const QList<std::pair<QString, QString>> &rows) {
        auto *heading = new QLabel(title);
        heading->setFont(bold);
        m_rowsLayout->addSpacing(kPaddingS);
        m_rowsLayout->addWidget(heading);
        m_lines.append(title);
        for (const auto &[label, value] : rows) {
            // Each pair gets a widget of its own, so the clearing loop above can delete both
            // labels through item->widget(); a bare nested layout would return null there and
            // leave them behind.
            auto *row = new QWidget;
            auto *line = new QHBoxLayout(row);
            line->setContentsMargins(0, 0, 0, 0);
            auto *name = new QLabel(label);
            name->setWordWrap(true);
            line->addWidget(name, 1);
            line->addWidget(new QLabel(value));
            m_rowsLayout->addWidget(row);
            m_lines.append(label + u"\t"_s + value);
        }
    };
    QList<std::pair<QString, QString>> days;
    for (const MemberActivity::Day &day : shown.byDay)
        days.append({day.day, formatCredits(day.usd, unit)});
    QList<std::pair<QString, QString>> models;
    for (const MemberActivity::Model &model : shown.byModel)
        models.append({model.model, formatCredits(model.usd, unit)});
    section(texts.byDayTitle(), days);
    section(texts.byModelTitle(), models);
    // Takes up the spare height so that a short list stays at the top.
    m_rowsLayout->addStretch();
}
