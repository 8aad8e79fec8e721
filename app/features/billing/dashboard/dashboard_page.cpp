/*
 * Draws the dashboard and swaps it for a login, progress or failure view as the page state
 * requires. Every change signal runs refresh, which picks the view in showBody and then rebuilds
 * the cards from the loaded summary. The cards are never updated in place: rebuildContent deletes
 * them all and makes new ones, also when a resize changes the arrangement. The scroll area around
 * them is kept, and the scope tabs frame the body only when there is sub-account usage to choose.
 */
#include "features/billing/dashboard/dashboard_page.h"

#include "features/billing/dashboard/dashboard_agent_delegate.h"
#include "features/billing/dashboard/dashboard_agent_model.h"
#include "features/billing/dashboard/dashboard_format.h"
#include "features/billing/dashboard/dashboard_page_state.h"
#include "features/billing/dashboard/dashboard_status_colors.h"
#include "features/billing/dashboard/dashboard_trend_chart.h"
#include "features/billing/texts/billing_texts.h"

#include "core/app_clock.h"
#include "core/detached_task.h"
#include "core/strings/app_strings.h"
#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "core/theme/vantle_text_scale_boundary.h"
#include "core/theme/vantle_tokens.h"
#include "platform/controls/circular_progress_indicator.h"
#include "platform/controls/elided_lines.h"
#include "platform/controls/outlined_card.h"
#include "platform/controls/pull_to_refresh.h"
#include "platform/desktop/desktop_section_layout.h"
#include "platform/desktop/desktop_section_tab.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;
using namespace VantleToken;

namespace {

constexpr int kDotSize = 8;

// A small filled circle of one colour.
class Dot : public QWidget
{
public:
    // The size is fixed so that a layout cannot stretch the circle into an ellipse.
    Dot(const QColor &color, int size, QWidget *parent = nullptr) : QWidget(parent), m_color(color)
    {
        setFixedSize(size, size);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Without this the default pen would draw an outline around the fill.
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_color);
        painter.drawEllipse(rect());
    }

private:
    QColor m_color;
};

// Makes a label without a parent; the layout it is added to hands it to that layout's widget.
// Wrapping is on by default and turned off for figures and names that should stay on one line.
QLabel *text(const QString &name, const QString &value, const QFont &font, bool wrap = true)
{
    auto *label = new QLabel(value);
    label->setObjectName(name);
    label->setFont(font);
    label->setWordWrap(wrap);
    return label;
}

QLabel *muted(const QString &name, const QString &value, const QFont &font)
{
    QLabel *label = text(name, value, font);
    // Only marks the label as muted; no colour is set here.
    label->setProperty("tone", u"muted"_s);
    return label;
}

// Title and subtitle on the left, trailing on the right.
QWidget *header(const QString &name,
                const QString &title,
                const QString &subtitle,
                QWidget *trailing,
                const VantleAppTheme &theme,
                qreal scale)
{
    // The row takes over trailing, which may be null when the right side stays empty.
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(kSpace4);
    titles->addWidget(text(name + u"-title"_s, title, theme.textTheme.titleMedium.font(scale)));
    // An empty subtitle gets no label, so it leaves no blank line or spacing under the title.
    if (!subtitle.isEmpty())
        titles->addWidget(
            muted(name + u"-subtitle"_s, subtitle, theme.textTheme.bodySmall.font(scale)));
    // The stretch gives the titles all spare width and pushes trailing to the right edge.
    layout->addLayout(titles, 1);
    if (trailing)
        layout->addWidget(trailing, 0, Qt::AlignRight | Qt::AlignTop);
    return row;
}

// Changes the label it is given and returns it, so that the call can stand inside addWidget.
QWidget *centred(QLabel *label)
{
    label->setAlignment(Qt::AlignCenter);
    return label;
}

} // namespace

// Builds the kept content column first, because the refresh at the end may already fill it. The
// page state is a child of the page and is deleted with it.
DashboardPage::DashboardPage(AuthSessionController &session,
                             DashboardService &service,
                             AppClock &clock,
                             std::function<void(QWidget *origin)> openLogin,
                             QWidget *parent)
    : BillingAreaPage(u"dashboard-page"_s, parent)
    , m_state(new DashboardPageState(session, service, this))
    , m_clock(clock)
    , m_openLogin(std::move(openLogin))
{
    m_content = new QWidget;
    m_content->setObjectName(u"dashboard-content"_s);
    m_column = new QVBoxLayout(m_content);
    m_column->setContentsMargins(kPaddingXl, kPaddingL, kPaddingXl, kPaddingXl);
    m_column->setSpacing(kSpace16);
    // Kept while another state shows, with its scroll position.
    body()->keep(
        State::content,
        StatePageBody::scrolled(m_content, {.name = u"dashboard-list"_s, .refresh = [this] {
                                                return m_state->load();
                                            }}));

    // Connected before start, so that a change signalled during start is not missed.
    connect(m_state, &DashboardPageState::changed, this, [this] { refresh(); });
    m_state->start();
    // Draws the first view even when start signals no change.
    refresh();
}

DashboardPage::~DashboardPage() = default;

// Rebuilds only when the new width changes the number of metric columns or flips the insight cards
// between side by side and stacked. Other widths are left to the layouts, which spares deleting
// and making every card at each step of a resize.
void DashboardPage::contentResized(int width)
{
    // A row of n cards has n - 1 gaps, so one gap is added to the width before dividing. With
    // example sizes of 200 for a card and 10 for a gap, a width of 620 gives 630 / 210 = 3
    // columns, and 619 gives 2. At least one column remains, however narrow the page.
    const int columns = std::max(1, (width + kMetricGap) / (kMetricWidth + kMetricGap));
    const bool wide = width >= kInsightSideBySide;
    // The two fields are written by rebuildContent, not here, so they describe the cards as last
    // built.
    if (columns != m_metricColumns || wide != m_wide)
        rebuildContent();
}

// Brings title, view and cards in line with the page state. It runs on every change signal and can
// be called at any time.
void DashboardPage::refresh()
{
    const BillingTexts texts = BillingTexts::of(this);
    setTitle(texts.dashboardTitle());
    // Nothing loaded and no load running is the failure, with or without a message.
    const State state = StatePageBody::stateFor({.signedIn = m_state->isSignedIn(),
                                                 .loaded = m_state->summary().has_value(),
                                                 .loading = m_state->isLoading(),
                                                 .failed = true});
    // Tabs appear only over loaded content; the login, progress and failure views have no frame.
    showBody(state, state == State::content && m_state->hasSubaccountUsage());
    // Comes after showBody, since rebuildContent does nothing until the body is in the content
    // state.
    if (state == State::content)
        rebuildContent();
}

void DashboardPage::showBody(State state, bool tabs)
{
    // The list is kept; the other views are made anew when their kind, the language or the
    // theme changes, and a failure's message too.
    const bool same = body()->shows(state) && tabs == m_tabs;
    // A view already in place is left alone, which keeps a tab change or a reload from replacing
    // the frame. A failure goes on, as its message can differ while the state stays the same.
    if (same && state != State::error)
        return;
    m_tabs = tabs;
    switch (state) {
    case State::signIn:
        body()->show(state, loginView());
        break;
    case State::progress:
        body()->show(state, StatePageBody::progressView());
        break;
    case State::error:
        // A failure without a message of its own gets the general "unavailable" text.
        body()->show(
            state,
            failureView(m_state->error().value_or(BillingTexts::of(this).dashboardUnavailable())));
        break;
    case State::content:
        // No widget is passed: the body shows the one handed to keep in the constructor.
        body()->show(state);
        break;
    // The page has no view for these two, so the body and its frame are left as they are.
    case State::none:
    case State::empty:
        return;
    }
    // Wraps the body in the tab layout, or takes the frame away with null.
    setBodyFrame(tabs ? tabbed(body()) : nullptr);
}

QWidget *DashboardPage::loginView()
{
    const AppStrings &shared = strings(this);
    auto *view = new QWidget;
    view->setObjectName(u"dashboard-login-required"_s);
    auto *layout = new QVBoxLayout(view);
    // Equal stretches above and below keep the title and button in the middle of the height.
    layout->addStretch();
    QLabel *title =
        text(u"dashboard-login-title"_s,
             shared.loginRequiredTitle(),
             ThemeScope::of(this).textTheme.titleMedium.font(VantleTextScaleBoundary::of(this)));
    layout->addWidget(centred(title));
    auto *login = new QPushButton(shared.loginLabel());
    login->setObjectName(u"dashboard-login"_s);
    login->setMinimumHeight(kControlHeight);
    connect(login, &QPushButton::clicked, this, [this] {
        // Calling an empty std::function would throw, so without a handler the click does nothing.
        if (m_openLogin)
            m_openLogin(this);
    });
    layout->addWidget(login, 0, Qt::AlignCenter);
    layout->addStretch();
    return view;
}

// Builds the message with a retry button below it. The text is fixed at creation, which is why
// showBody makes a new view for each failure.
QWidget *DashboardPage::failureView(const QString &message)
{
    auto *view = new QWidget;
    view->setObjectName(u"dashboard-error"_s);
    auto *layout = new QVBoxLayout(view);
    layout->addStretch();
    QLabel *label =
        text(u"dashboard-error-message"_s,
             message,
             ThemeScope::of(this).textTheme.bodyMedium.font(VantleTextScaleBoundary::of(this)));
    layout->addWidget(centred(label));
    auto *retry = new QPushButton(strings(this).retryLabel());
    retry->setObjectName(u"dashboard-retry"_s);
    retry->setMinimumHeight(kControlHeight);
    connect(retry, &QPushButton::clicked, this, [this] {
        // The click does not wait for the load; the page redraws when the state signals a change.
        runDetached(m_state->load(), u"[dashboard] retry"_s);
    });
    layout->addWidget(retry, 0, Qt::AlignCenter);
    layout->addStretch();
    return view;
}

// Puts the three scope tabs around the given list. A click only tells the page state which scope
// was chosen; the cards follow through the change signal.
QWidget *DashboardPage::tabbed(QWidget *list)
{
    const BillingTexts texts = BillingTexts::of(this);
    // The tab marks the scope whose figures are drawn, the same one that rebuildContent reads.
    const DashboardTokenScope selected = m_state->effectiveScope();
    QList<QWidget *> tabs;
    const std::pair<DashboardTokenScope, QString> scopes[] = {
        {DashboardTokenScope::combined, texts.dashboardScopeAll()},
        {DashboardTokenScope::platform, texts.dashboardScopePlatform()},
        {DashboardTokenScope::subaccount, texts.dashboardScopeSubaccount()},
    };
    for (const auto &[scope, label] : scopes) {
        // The scope is captured by value, because the array it comes from is gone once this method
        // returns.
        auto *tab = new DesktopSectionTab(
            label, scope == selected, [this, scope] { m_state->selectTokenScope(scope); });
        // rebuildContent finds the selected tab by this name, so the prefix and the query value
        // must match there.
        tab->setObjectName(u"dashboard-scope-"_s + dashboardTokenScopeQueryValue(scope));
        tabs.append(tab);
    }
    return new DesktopSectionLayout(u"dashboard-scopes"_s, tabs, list);
}

// Deletes all cards and builds them again from the summary, in the order in which they appear on
// the page. It also records the column count and the wide flag that contentResized compares with.
// It relies on nothing from the previous build, so it can run as often as needed.
void DashboardPage::rebuildContent()
{
    // A resize can call this while another view shows or before anything is loaded.
    if (body()->state() != State::content || !m_state->summary())
        return;
    // Taking an item out of a layout deletes neither the item nor its widget, so both are deleted
    // here. The closing stretch has no widget, and deleting null does nothing.
    while (QLayoutItem *item = m_column->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const BillingTexts texts = BillingTexts::of(this);
    const AppStrings &shared = strings(this);
    const VantleAppTheme &theme = ThemeScope::of(this);
    const qreal scale = VantleTextScaleBoundary::of(this);
    const DashboardSummary &summary = *m_state->summary();
    // The token figures follow the chosen scope; the agents, channels and events below come from
    // the summary whatever the scope.
    const DashboardTokenStats &stats = summary.tokens.of(m_state->effectiveScope());
    const int width = contentWidth();
    // Must stay the same formula as in contentResized. If the two differed, a resize could rebuild
    // without need or miss a needed rebuild.
    m_metricColumns = std::max(1, (width + kMetricGap) / (kMetricWidth + kMetricGap));
    m_wide = width >= kInsightSideBySide;

    // Keeps the selected tab in step with the effective scope.
    for (auto *tab : findChildren<DesktopSectionTab *>()) {
        // showBody does not make the tabs again on a mere scope change, so the selection is moved
        // here by comparing names.
        tab->setSelected(tab->objectName() ==
                         u"dashboard-scope-"_s +
                             dashboardTokenScopeQueryValue(m_state->effectiveScope()));
    }

    m_column->addWidget(muted(u"dashboard-subtitle"_s,
                              texts.dashboardSubtitle(),
                              theme.textTheme.bodyMedium.font(scale)));

    // Metrics.
    struct Metric
    {
        // Ends the card's object name, from which the names of its labels are formed.
        QString key;
        QString label;
        QString value;
        QString caption;
    };
    // The order here is the order of the cards in the grid, filled row by row.
    const Metric metrics[] = {
        {u"agents"_s,
         texts.dashboardActiveAgents(),
         QString::number(summary.activeAgents()) + u" / "_s +
             QString::number(summary.agents.size()),
         DashboardFormat::agentsCaption(summary, texts, shared)},
        {u"channels"_s,
         texts.dashboardOnlineChannels(),
         QString::number(summary.channels.online) + u" / "_s +
             QString::number(summary.channels.total),
         DashboardFormat::channelsCaption(summary.channels, texts, shared)},
        {u"today"_s,
         texts.dashboardTokenToday(),
         DashboardFormat::tokens(stats.today),
         DashboardFormat::vsYesterday(stats, texts)},
        {u"seven-days"_s,
         texts.dashboardTokenSevenDays(),
         DashboardFormat::tokens(stats.sevenDays),
         shared.avgPerDayLabel(DashboardFormat::tokens(stats.avgPerDay))},
    };
    auto *metricRow = new QWidget;
    auto *grid = new QGridLayout(metricRow);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(kMetricGap);
    const QFont captionFont = theme.textTheme.bodySmall.font(scale);
    // The bound must match the number of entries in the array above.
    for (int index = 0; index < 4; ++index) {
        const Metric &metric = metrics[index];
        auto *card = new OutlinedCard(u"dashboard-metric-"_s + metric.key, kPaddingL, kSpace12);
        card->setFixedWidth(kMetricWidth);
        card->column()->setSpacing(kSpace4);
        // Decoration only: the dot has the same colour on every card, unlike the event dots, which
        // show a level.
        card->column()->addWidget(new Dot(theme.scheme.primary, kSpace12));
        card->column()->addWidget(text(card->objectName() + u"-label"_s,
                                       metric.label,
                                       theme.textTheme.labelMedium.font(scale)));
        card->column()->addWidget(text(card->objectName() + u"-value"_s,
                                       metric.value,
                                       theme.textTheme.headlineSmall.font(scale),
                                       false));
        QLabel *caption = muted(card->objectName() + u"-caption"_s, metric.caption, captionFont);
        // Replaces the full caption with one cut to two lines. The room for text is the card width
        // less the padding on both sides, and the tooltip keeps the whole sentence.
        caption->setText(elidedLines(metric.caption, captionFont, kMetricWidth - 2 * kPaddingL, 2));
        caption->setToolTip(metric.caption);
        card->column()->addWidget(caption);
        // With 3 columns, card 3 goes to row 1, column 0, and with one column every card has its
        // own row.
        grid->addWidget(card, index / m_metricColumns, index % m_metricColumns, Qt::AlignLeft);
    }
    // The empty column after the last card takes the spare width, which keeps the cards together
    // on the left.
    grid->setColumnStretch(m_metricColumns, 1);
    m_column->addWidget(metricRow);

    // Trend and agents.
    auto *trend = new OutlinedCard(u"dashboard-trend"_s, kPaddingL, kSpace12);
    // The figure and its label form one widget, so that the header can place them as its trailing
    // part.
    auto *total = new QWidget;
    auto *totalColumn = new QVBoxLayout(total);
    totalColumn->setContentsMargins(0, 0, 0, 0);
    totalColumn->setSpacing(0);
    // The same seven-day figure as in the metric card, so the two always agree.
    QLabel *totalValue = text(u"dashboard-trend-total"_s,
                              DashboardFormat::tokens(stats.sevenDays),
                              theme.textTheme.titleMedium.font(scale),
                              false);
    totalValue->setAlignment(Qt::AlignRight);
    totalColumn->addWidget(totalValue);
    QLabel *totalLabel =
        muted(u"dashboard-trend-total-label"_s, texts.dashboardTotalConsumption(), captionFont);
    totalLabel->setAlignment(Qt::AlignRight);
    totalColumn->addWidget(totalLabel);
    trend->column()->addWidget(header(u"dashboard-trend"_s,
                                      texts.dashboardTrendTitle(),
                                      texts.dashboardTrendSubtitle(),
                                      total,
                                      theme,
                                      scale));
    trend->column()->addWidget(new DashboardTrendChart(stats.trend));

    auto *agents = new OutlinedCard(u"dashboard-agents"_s, kPaddingL, kSpace12);
    agents->column()->addWidget(
        header(u"dashboard-agents"_s, texts.dashboardAgentStatus(), {}, nullptr, theme, scale));
    if (summary.agents.isEmpty()) {
        agents->column()->addWidget(
            centred(muted(u"dashboard-agents-empty"_s, texts.dashboardNoAgents(), captionFont)));
    } else {
        // The list is built only when there are agents; otherwise the card holds a single centred
        // line.
        auto *list = new QListView;
        list->setObjectName(u"dashboard-agent-list"_s);
        // A view does not own its model, so the list is also made its parent and the two are
        // deleted together at the next rebuild.
        auto *model = new DashboardAgentModel(list);
        model->setAgents(summary.agents);
        list->setModel(model);
        list->setItemDelegate(new DashboardAgentDelegate(list));
        // Holds because all rows have the delegate's one row height; the view can then measure a
        // single row instead of each.
        list->setUniformItemSizes(true);
        list->setFrameShape(QFrame::NoFrame);
        // The list never scrolls by itself, as its fixed height below already has room for all
        // rows.
        list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        list->setStyleSheet(u"QListView { background: transparent; }"_s);
        // As tall as every row: the page scrolls, and the view paints only what shows.
        list->setFixedHeight(int(summary.agents.size()) * DashboardAgentDelegate::kRowHeight);
        agents->column()->addWidget(list);
    }
    // Keeps the rows at the top when the card is stretched to the height of the trend card beside
    // it.
    agents->column()->addStretch();

    auto *insights = new QWidget;
    auto *insightLayout =
        new QBoxLayout(m_wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom, insights);
    insightLayout->setContentsMargins(0, 0, 0, 0);
    insightLayout->setSpacing(kSpace16);
    // Side by side, the stretches 3 and 2 give the trend card about three fifths of the width.
    // Stacked, neither card asks for extra height.
    insightLayout->addWidget(trend, m_wide ? 3 : 0);
    insightLayout->addWidget(agents, m_wide ? 2 : 0);
    m_column->addWidget(insights);

    // Top models.
    auto *models = new OutlinedCard(u"dashboard-top-models"_s, kPaddingL, kSpace12);
    const std::optional<DashboardModelAnalytics> &analytics = m_state->analytics();
    // Stays null until analytics have arrived, and the header then leaves its right side empty.
    QLabel *modelsTotal = nullptr;
    if (analytics) {
        modelsTotal = text(u"dashboard-top-models-total"_s,
                           shared.tokenUnit(DashboardFormat::tokens(analytics->totals.value)),
                           theme.textTheme.titleSmall.font(scale),
                           false);
    }
    models->column()->addWidget(header(u"dashboard-top-models"_s,
                                       texts.dashboardTopModels(),
                                       texts.dashboardModelsSubtitle(),
                                       modelsTotal,
                                       theme,
                                       scale));
    // Analytics that are already there win over both loading and failure, so a reload does not
    // blank the list. The spinner and the failure line appear only when there is nothing to show.
    // A list of models whose total is not above zero falls through to the empty text.
    if (m_state->isLoadingAnalytics() && !analytics) {
        auto *row = new QWidget;
        auto *rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        auto *spinner = new CircularProgressIndicator;
        spinner->setFixedSize(kSpace16, kSpace16);
        rowLayout->addWidget(spinner);
        rowLayout->addWidget(
            muted(u"dashboard-top-models-loading"_s, texts.dashboardLoadingModels(), captionFont),
            1);
        models->column()->addWidget(row);
    } else if (m_state->analyticsError() && !analytics) {
        models->column()->addWidget(
            muted(u"dashboard-top-models-failed"_s, texts.dashboardModelsFailed(), captionFont));
    } else if (analytics && !analytics->models.isEmpty() && analytics->totals.value > 0) {
        // Limits the list to the first models as received; a shorter list is shown whole.
        const qsizetype shown = std::min<qsizetype>(analytics->models.size(), kTopModels);
        for (qsizetype index = 0; index < shown; ++index) {
            const DashboardModelUsage &usage = analytics->models[index];
            auto *row = new QWidget;
            row->setObjectName(u"dashboard-top-model-%1"_s.arg(index));
            auto *rowLayout = new QHBoxLayout(row);
            rowLayout->setContentsMargins(0, 0, 0, 0);
            // The index counts from 0 and the rank from 1, so the row named with 0 shows "1.".
            rowLayout->addWidget(muted(row->objectName() + u"-rank"_s,
                                       QString::number(index + 1) + u'.',
                                       theme.textTheme.bodyMedium.font(scale)));
            QFont bold = theme.textTheme.bodyMedium.font(scale);
            bold.setBold(true);
            // The name takes the spare width, which lines the values up at the right edge.
            rowLayout->addWidget(text(row->objectName() + u"-name"_s, usage.name, bold, false), 1);
            rowLayout->addWidget(text(row->objectName() + u"-value"_s,
                                      shared.tokenUnit(DashboardFormat::tokens(usage.value)),
                                      theme.textTheme.bodyMedium.font(scale),
                                      false));
            models->column()->addWidget(row);
        }
    } else {
        models->column()->addWidget(
            muted(u"dashboard-top-models-empty"_s, texts.dashboardNoModels(), captionFont));
    }
    m_column->addWidget(models);

    // Recent events.
    auto *events = new OutlinedCard(u"dashboard-events"_s, kPaddingL, kSpace12);
    events->column()->addWidget(header(u"dashboard-events"_s,
                                       texts.dashboardRecentEvents(),
                                       texts.dashboardEventsSubtitle(),
                                       nullptr,
                                       theme,
                                       scale));
    // No early return is needed: with no events the loop below does not run.
    if (summary.events.isEmpty()) {
        events->column()->addWidget(
            centred(muted(u"dashboard-events-empty"_s, texts.dashboardNoEvents(), captionFont)));
    }
    // Read once, so that the ages of all rows are measured from the same moment.
    const QDateTime now = m_clock.wallTime();
    // Takes the first events in the order of the summary; nothing is sorted here.
    const qsizetype shownEvents = std::min<qsizetype>(summary.events.size(), kRecentEvents);
    for (qsizetype index = 0; index < shownEvents; ++index) {
        const DashboardEvent &event = summary.events[index];
        auto *row = new QWidget;
        row->setObjectName(u"dashboard-event-%1"_s.arg(index));
        auto *rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        rowLayout->setSpacing(kSpace12);
        // Aligned to the top, so the dot stays by the first line when the message wraps.
        rowLayout->addWidget(
            new Dot(DashboardStatusColors::eventLevel(theme, event.level), kDotSize),
            0,
            Qt::AlignTop);
        auto *lines = new QVBoxLayout;
        lines->setSpacing(kSpace4);
        lines->addWidget(text(row->objectName() + u"-message"_s,
                              DashboardFormat::eventMessage(event, shared),
                              theme.textTheme.bodyMedium.font(scale)));
        // Collects up to three chips, in the order scope, channel, age. Each is left out when its
        // value does not apply, so an event can have none.
        QStringList chips;
        // Only this scope is pointed out; an event with another scope gets no scope chip.
        if (event.scope == u"subaccount")
            chips.append(texts.dashboardScopeSubaccount());
        if (event.channel)
            chips.append(*event.channel);
        if (event.createdAt)
            chips.append(DashboardFormat::timeAgo(*event.createdAt, now, shared));
        // Without chips no row is added, which avoids empty spacing under the message.
        if (!chips.isEmpty()) {
            auto *chipRow = new QHBoxLayout;
            chipRow->setSpacing(kSpace8);
            for (qsizetype chip = 0; chip < chips.size(); ++chip) {
                QLabel *label =
                    muted(row->objectName() + u"-chip-%1"_s.arg(chip), chips[chip], captionFont);
                // Undoes the wrapping that muted turns on, so a chip stays on one line.
                label->setWordWrap(false);
                // The border colour is written into the style as text, so it changes only when the
                // rows are built again.
                label->setStyleSheet(
                    u"QLabel { border: 1px solid %1; border-radius: 4px; "
                    "padding: 1px 6px; }"_s.arg(theme.scheme.outlineVariant.name()));
                chipRow->addWidget(label);
            }
            // Keeps the chips at their own width on the left instead of spreading them over the
            // row.
            chipRow->addStretch();
            lines->addLayout(chipRow);
        }
        rowLayout->addLayout(lines, 1);
        events->column()->addWidget(row);
    }
    m_column->addWidget(events);
    // Takes the spare height, so that the cards stay at the top of a tall page.
    m_column->addStretch();
}
