/*
 * Builds the usage page from what UsagePageState holds and hands the user's actions back to it.
 * Each changed signal leads to refresh, which picks the body through showBody and, when that is
 * the content, has rebuildSections build the sections anew from the current state. The chart
 * widget alone is kept and given new buckets. The section pointers belong to the shown content:
 * showBody clears them before it builds another body, and a null pointer tells replace to append
 * instead of swap. An export runs as a detached coroutine that may outlive the page.
 */
#include "features/billing/usage/usage_page.h"

#include "features/billing/texts/billing_texts.h"
#include "features/billing/usage/usage_chart.h"
#include "features/billing/usage/usage_format.h"
#include "features/billing/usage/usage_service.h"
#include "features/billing/views/billing_centred_view.h"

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
#include "platform/desktop/app_toast.h"
#include "platform/desktop/desktop_divider.h"
#include "platform/file_dialogs.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;
using namespace VantleToken;

namespace {

constexpr int kTransactionsLoadingHeight = 120;
// Up to eight decimals for a single transaction, against the default of two on the summary cards.
constexpr int kAmountFractionDigits = 8;

QLabel *label(const QString &name, const QString &text, const QFont &font, bool wrap = true)
{
    auto *widget = new QLabel(text);
    widget->setObjectName(name);
    widget->setFont(font);
    widget->setWordWrap(wrap);
    return widget;
}

QString presetLabel(UsageRangePreset preset, const BillingTexts &texts)
{
    switch (preset) {
    case UsageRangePreset::oneDay:
        return texts.usagePresetOneDay();
    case UsageRangePreset::sevenDays:
        return texts.usagePresetSevenDays();
    case UsageRangePreset::thirtyDays:
        return texts.usagePresetThirtyDays();
    case UsageRangePreset::monthToDate:
        return texts.usagePresetMonthToDate();
    case UsageRangePreset::lastMonth:
        return texts.usagePresetLastMonth();
    }
    return {};
}

// The enum's value is the index, so the strings must stand in the enum's order and cover every
// preset. They become part of the chips' object names, such as usage-preset-7d, and are not shown
// to the user.
QString presetKey(UsageRangePreset preset)
{
    static const QString keys[] = {u"1d"_s, u"7d"_s, u"30d"_s, u"mtd"_s, u"last-month"_s};
    return keys[int(preset)];
}

} // namespace

UsagePage::UsagePage(AuthSessionController &session,
                     UsageService &service,
                     AppClock &clock,
                     std::function<void(QWidget *origin)> openLogin,
                     UsagePageState::SaveLocation saveLocation,
                     QWidget *parent)
    : BillingAreaPage(u"usage-page"_s, parent)
    , m_state(new UsagePageState(session, service, clock, this))
    , m_openLogin(std::move(openLogin))
    , m_saveLocation(std::move(saveLocation))
{
    // The fallback looks up its texts when the dialog opens, not here, so the title and the filter
    // follow the language of that moment. It captures the page and must be called while the page
    // is alive.
    if (!m_saveLocation) {
        m_saveLocation = [this](QString suggested) {
            FileDialogOptions options;
            options.title = BillingTexts::of(this).usageExportCsv();
            options.suggestedName = std::move(suggested);
            options.defaultSuffix = u"csv"_s;
            options.nameFilters = {BillingTexts::of(this).usageCsvFilter()};
            options.objectName = u"usage-export-dialog"_s;
            return FileDialogs::saveFile(this, std::move(options));
        };
    }
    // Connected before start, because the first load emits changed before start returns. When
    // nobody is signed in start emits nothing, and the refresh after it puts up the first body.
    connect(m_state, &UsagePageState::changed, this, [this] { refresh(); });
    m_state->start();
    refresh();
}

UsagePage::~UsagePage() = default;

// From 680 there are three columns, from 340 two, below that one. Going from 700 to 690 leaves the
// cards alone; going from 700 to 600 changes the count from three to two and builds them again.
void UsagePage::contentResized(int width)
{
    const int columns = width >= kSummaryWide ? 3 : (width >= kSummaryCompact ? 2 : 1);
    if (columns != m_summaryColumns)
        replace(m_summary, summaryGrid());
}

void UsagePage::refresh()
{
    setTitle(BillingTexts::of(this).usageTitle());
    // Nothing loaded and no load running is the failure, with or without a message.
    showBody(StatePageBody::stateFor({.signedIn = m_state->isSignedIn(),
                                      .loaded = m_state->summary().has_value(),
                                      .loading = m_state->isLoadingSummary(),
                                      .failed = true}));
    // The sections copy their texts and enabled flags from the state when they are built, so each
    // change needs them built again.
    if (body()->state() == State::content)
        rebuildSections();
}

QWidget *UsagePage::centredView(const QString &name,
                                const QString &message,
                                const QString &button,
                                std::function<void()> action)
{
    return billingCentredView(this, name, message, button, std::move(action));
}

void UsagePage::showBody(State state)
{
    // A failure's message may have changed.
    if (body()->shows(state) && state != State::error)
        return;
    // These widgets belong to the body about to be replaced, so no pointer to them may stay. A
    // null m_range also tells rebuildSections that it starts with an empty column.
    m_chart = nullptr;
    m_column = nullptr;
    m_range = m_summary = m_export = m_transactions = m_pagination = nullptr;
    const AppStrings &shared = strings(this);
    QWidget *next = nullptr;
    switch (state) {
    case State::signIn:
        next = centredView(u"usage-login"_s, {}, shared.loginLabel(), [this] {
            // Calling an empty std::function would throw, so without openLogin the button does
            // nothing.
            if (m_openLogin)
                m_openLogin(this);
        });
        break;
    case State::progress:
        next = StatePageBody::progressView();
        break;
    case State::error: {
        const std::optional<UsagePageState::SummaryFailure> &failure = m_state->summaryError();
        // The failure can be absent, for example when the account changed during the load and its
        // result was dropped; the general text stands in then. The billing case carries only a
        // flag, and its text comes from the shared strings.
        const QString message = !failure ? BillingTexts::of(this).usageNotAvailable()
                                : failure->billingRequired ? shared.billingRequiredMessage()
                                                           : failure->message;
        next = centredView(u"usage-error"_s, message, shared.retryLabel(), [this] {
            // Retry clears the old data first, while the pull to refresh of the content passes
            // false and keeps the figures until new ones arrive.
            runDetached(m_state->reloadRange(true), u"[usage] retry"_s);
        });
        break;
    }
    case State::content: {
        auto *content = new QWidget;
        content->setObjectName(u"usage-content"_s);
        m_column = new QVBoxLayout(content);
        m_column->setContentsMargins(kPaddingXl, kPaddingL, kPaddingXl, kPaddingXl);
        m_column->setSpacing(0);
        // Made here but placed by rebuildSections, which has to follow: until it adds the chart to
        // the column, the chart has no parent.
        m_chart = new UsageChart;
        next = StatePageBody::scrolled(content, {.name = u"usage-list"_s, .refresh = [this] {
                                                     return m_state->reloadRange(false);
                                                 }});
        break;
    }
    case State::none:
    case State::empty:
        return;
    }
    body()->show(state, next);
}

// Puts widget where slot's widget was, or at the end when slot is null, so the first calls must
// come in page order. Deleting the old widget waits for the event loop, because it can hold the
// very button whose signal led here: a chip's toggled runs selectPreset, which emits changed and
// rebuilds the chips before toggled returns. Hiding the old widget keeps both from showing until
// then.
void UsagePage::replace(QWidget *&slot, QWidget *widget)
{
    if (slot) {
        const int index = m_column->indexOf(slot);
        m_column->insertWidget(index, widget);
        m_column->removeWidget(slot);
        slot->hide();
        slot->deleteLater();
    } else {
        m_column->addWidget(widget);
    }
    slot = widget;
}

// Needs a loaded summary, which it reads without a check. The first pass on a new column also lays
// the spacings, the chart and the final stretch; later passes swap the five sections in place and
// leave those alone.
void UsagePage::rebuildSections()
{
    // Must be read before the replace that fills m_range.
    const bool first = m_range == nullptr;
    replace(m_range, rangeControls());
    if (first)
        m_column->addSpacing(kSpace16);
    replace(m_summary, summaryGrid());
    if (first) {
        m_column->addSpacing(kSpace16);
        m_column->addWidget(m_chart);
        m_column->addSpacing(kSpace12);
    }
    m_chart->setBuckets(m_state->summary()->daily, m_state->summary()->creditPack);
    replace(m_export, exportRow());
    if (first)
        m_column->addSpacing(kSpace12);
    replace(m_transactions, transactionsCard());
    if (first)
        m_column->addSpacing(kSpace12);
    replace(m_pagination, paginationRow());
    if (first)
        m_column->addStretch();
}

QWidget *UsagePage::rangeControls()
{
    const BillingTexts texts = BillingTexts::of(this);
    const VantleAppTheme &theme = ThemeScope::of(this);
    const qreal scale = VantleTextScaleBoundary::of(this);
    auto *box = new QWidget;
    box->setObjectName(u"usage-range"_s);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kSpace8);
    auto *frame = new OutlinedCard(u"usage-range-days"_s, kPaddingS, kSpace8);
    frame->column()->addWidget(label(u"usage-range-text"_s,
                                     m_state->range().from + u"  →  "_s + m_state->range().to,
                                     theme.textTheme.bodyMedium.font(scale),
                                     false));
    column->addWidget(frame);
    auto *chips = new QHBoxLayout;
    chips->setSpacing(kSpace8);
    // The chips are not exclusive: two presets that resolve to the same range are both checked.
    // The checked state is set before the connection, since a toggled signal at that point would
    // call selectPreset, which rebuilds the chips and would start the next round without end.
    for (const UsageRangePreset preset : usageRangePresets()) {
        auto *chip = new QToolButton;
        chip->setText(presetLabel(preset, texts));
        chip->setObjectName(u"usage-preset-"_s + presetKey(preset));
        chip->setCheckable(true);
        chip->setMinimumHeight(kControlHeight - kSpace8);
        // Selected when the range is what the preset gives at this moment.
        chip->setChecked(m_state->range() == m_state->resolvePreset(preset));
        // On the checked state, so a click, the keyboard and an assistive toggle agree; a
        // press of the selected chip unchecks it and chooses its preset again too.
        connect(
            chip, &QToolButton::toggled, this, [this, preset] { m_state->selectPreset(preset); });
        chips->addWidget(chip);
    }
    chips->addStretch();
    column->addLayout(chips);
    return box;
}

// Builds three cards; the second and third take their wording from the billing mode, while the
// amounts come from the same fields in both. With two columns the total spans row 0 and the cards
// at index 1 and 2 go to columns 0 and 1 of row 1; with one column the index is the row.
QWidget *UsagePage::summaryGrid()
{
    const BillingTexts texts = BillingTexts::of(this);
    const AppStrings &shared = strings(this);
    const VantleAppTheme &theme = ThemeScope::of(this);
    const qreal scale = VantleTextScaleBoundary::of(this);
    const UsageSummary &summary = *m_state->summary();
    const bool pack = summary.creditPack;
    struct Metric
    {
        // The stem of the object names: the first card's figure is named
        // usage-summary-total-value.
        QString key;
        QString title;
        QString caption;
        double value;
    };
    const Metric metrics[] = {
        {u"usage-summary-total"_s,
         texts.usageTotalSpend(),
         texts.usageTotalCaption(),
         summary.totalSpendUsd},
        {u"usage-summary-included"_s,
         pack ? texts.usagePlatformGrants() : texts.usageIncluded(),
         pack ? texts.usagePlatformGrantsCaption() : texts.usageIncludedCaption(),
         summary.includedUsd},
        {u"usage-summary-on-demand"_s,
         pack ? texts.usageWalletCredits() : texts.usageOnDemand(),
         pack ? texts.usageWalletCaption() : texts.usageOnDemandCaption(),
         summary.onDemandUsd},
    };
    const int width = contentWidth();
    // The same thresholds as in contentResized, which compares against the count stored here. The
    // two must agree, or a resize would rebuild the cards needlessly or not at all.
    m_summaryColumns = width >= kSummaryWide ? 3 : (width >= kSummaryCompact ? 2 : 1);
    const bool compact = m_summaryColumns < 3;
    auto *grid = new QWidget;
    grid->setObjectName(u"usage-summary"_s);
    auto *layout = new QGridLayout(grid);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kSpace12);
    const QFont captionFont = theme.textTheme.bodySmall.font(scale);
    for (int index = 0; index < 3; ++index) {
        const Metric &metric = metrics[index];
        auto *card = new OutlinedCard(metric.key, compact ? kPaddingM : kPaddingL, kSpace8);
        card->column()->addWidget(
            label(metric.key + u"-title"_s, metric.title, theme.textTheme.labelLarge.font(scale)));
        card->column()->addWidget(label(metric.key + u"-value"_s,
                                        UsageFormat::amount(metric.value, pack, shared),
                                        theme.textTheme.headlineSmall.font(scale),
                                        false));
        QLabel *caption = label(metric.key + u"-caption"_s, metric.caption, captionFont);
        caption->setProperty("tone", u"muted"_s);
        // QLabel does not shorten wrapped text, so narrow cards get their caption already cut to
        // four lines. The width is that of one card less its padding on both sides, and the floor
        // of 40 covers a page that has no useful width yet.
        if (compact) {
            const int cardWidth = m_summaryColumns == 2 ? (width - kSpace12) / 2 : width;
            caption->setText(elidedLines(metric.caption,
                                         captionFont,
                                         std::max(40, cardWidth - 2 * kPaddingM),
                                         kCompactCaptionLines));
        }
        card->column()->addWidget(caption);
        card->column()->addStretch();
        // Wide: one row; compact: the total alone, then the others two or one a row.
        if (m_summaryColumns == 3)
            layout->addWidget(card, 0, index);
        else if (m_summaryColumns == 2)
            layout->addWidget(
                card, index == 0 ? 0 : 1, index == 0 ? 0 : index - 1, 1, index == 0 ? 2 : 1);
        else
            layout->addWidget(card, index, 0);
    }
    return grid;
}

QWidget *UsagePage::exportRow()
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addStretch();
    // An export emits changed when it starts and when it ends, so the row is built with the
    // spinner and a disabled button, then again without them.
    if (m_state->isExporting()) {
        auto *spinner = new CircularProgressIndicator;
        spinner->setFixedSize(kSpace16, kSpace16);
        layout->addWidget(spinner);
    }
    auto *button = new QPushButton(BillingTexts::of(this).usageExportCsv());
    button->setObjectName(u"usage-export"_s);
    button->setProperty("variant", u"outlined"_s);
    button->setEnabled(!m_state->isExporting());
    connect(button, &QPushButton::clicked, this, [this] { startExport(); });
    layout->addWidget(button);
    return row;
}

void UsagePage::startExport()
{
    // The page goes in as a parameter because a coroutine copies its parameters into its own
    // frame; captures would live in the temporary lambda and be gone after the first suspension.
    // The QPointer turns null when the page is destroyed.
    runDetached(
        [](QPointer<UsagePage> page) -> QCoro::Task<> {
            QCoro::Task<UsagePageState::ExportOutcome> running =
                page->m_state->exportCsv(page->m_saveLocation);
            const UsagePageState::ExportOutcome outcome = co_await std::move(running);
            // The wait covers the dialog and the writing, and the page can be closed meanwhile.
            // The outcomes busy and cancelled end without a toast.
            if (!page)
                co_return;
            const BillingTexts texts = BillingTexts::of(page);
            if (outcome == UsagePageState::ExportOutcome::saved)
                AppToast::show(page, texts.usageCsvSaved());
            else if (outcome == UsagePageState::ExportOutcome::failed)
                AppToast::show(page, texts.usageCsvFailed());
        }(this),
        u"[usage] export"_s);
}

// Shows rows when there are any, even during a load: changing the page keeps the old ones under a
// thin bar until the new ones arrive. Without rows the card holds a spinner, the failure text or
// the text for no transactions.
QWidget *UsagePage::transactionsCard()
{
    const BillingTexts texts = BillingTexts::of(this);
    const AppStrings &shared = strings(this);
    const VantleAppTheme &theme = ThemeScope::of(this);
    const qreal scale = VantleTextScaleBoundary::of(this);
    const bool pack = m_state->summary()->creditPack;
    auto *card = new OutlinedCard(u"usage-transactions"_s, kPaddingL, kSpace8);
    card->column()->addWidget(label(u"usage-transactions-title"_s,
                                    shared.recentTransactionsTitle(),
                                    theme.textTheme.titleMedium.font(scale)));
    if (m_state->isLoadingTransactions()) {
        auto *bar = new QProgressBar;
        // A range of 0 to 0 makes QProgressBar show activity instead of a percentage.
        bar->setRange(0, 0);
        bar->setTextVisible(false);
        bar->setMaximumHeight(kSpace4);
        card->column()->addWidget(bar);
    }
    card->column()->addWidget(new DesktopDivider(Qt::Horizontal));
    const QList<UsageTransaction> &rows = m_state->transactions();
    const QFont body = theme.textTheme.bodyMedium.font(scale);
    const QFont small = theme.textTheme.bodySmall.font(scale);
    if (rows.isEmpty()) {
        QWidget *empty = nullptr;
        if (m_state->isLoadingTransactions()) {
            empty = new QWidget;
            empty->setFixedHeight(kTransactionsLoadingHeight);
            auto *layout = new QVBoxLayout(empty);
            layout->addWidget(new CircularProgressIndicator, 0, Qt::AlignCenter);
        } else {
            QLabel *text =
                label(u"usage-transactions-empty"_s,
                      m_state->transactionsFailed() ? texts.usageTransactionsUnavailable()
                                                    : texts.usageNoTransactions(),
                      body);
            text->setAlignment(Qt::AlignCenter);
            text->setProperty("tone", u"muted"_s);
            empty = text;
        }
        card->column()->addWidget(empty);
        return card;
    }
    for (qsizetype index = 0; index < rows.size(); ++index) {
        const UsageTransaction &row = rows[index];
        const QString name = u"usage-transaction-%1"_s.arg(index);
        const QString category =
            shared.usageCategory(usageTransactionCategoryApiValue(row.category));
        QFont bold = body;
        bold.setBold(true);
        card->column()->addWidget(
            label(name + u"-title"_s, row.resource.isEmpty() ? category : row.resource, bold));
        // Passes true and not pack, so a transaction is written in credits in both billing modes;
        // pack changes only the wording of fully included rows.
        const QString amount =
            UsageFormat::amount(row.valueUsd, true, shared, kAmountFractionDigits);
        QString value = amount;
        if (row.fullyIncluded)
            value = pack ? texts.usagePlatformGrant() + u" · "_s + amount : texts.usageIncluded();
        card->column()->addWidget(label(name + u"-value"_s, value, body, false));
        // A row that covers a whole day is written without a time.
        QStringList details = {category,
                               UsageFormat::utc(row.createdAt, row.aggregationPeriod == u"day"_s),
                               texts.usageTokens() + u": "_s +
                                   UsageFormat::tokens(row.totalTokens)};
        QLabel *detail = label(name + u"-details"_s, details.join(u"   "_s), small);
        detail->setProperty("tone", u"muted"_s);
        card->column()->addWidget(detail);
        if (index + 1 < rows.size()) {
            // Indented under the row's text.
            auto *line = new QWidget;
            auto *indent = new QHBoxLayout(line);
            indent->setContentsMargins(kPaddingL, 0, 0, 0);
            indent->addWidget(new DesktopDivider(Qt::Horizontal));
            card->column()->addWidget(line);
        }
    }
    return card;
}

// Both buttons are off during a load, so a second page change cannot start before the first has
// ended.
QWidget *UsagePage::paginationRow()
{
    const BillingTexts texts = BillingTexts::of(this);
    auto *row = new QWidget;
    row->setObjectName(u"usage-pagination"_s);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addStretch();
    auto *previous = new QPushButton(texts.usagePrevious());
    previous->setObjectName(u"usage-previous"_s);
    previous->setEnabled(!m_state->isLoadingTransactions() && m_state->page() >= 2);
    connect(previous, &QPushButton::clicked, this, [this] {
        // The page number is read at the click, not when the button is built.
        m_state->changeRecentPage(m_state->page() - 1);
    });
    auto *page = new QLabel(QString::number(m_state->page()));
    page->setObjectName(u"usage-page-number"_s);
    auto *next = new QPushButton(texts.usageNext());
    next->setObjectName(u"usage-next"_s);
    next->setEnabled(!m_state->isLoadingTransactions() && m_state->hasNextPage());
    connect(next, &QPushButton::clicked, this, [this] {
        m_state->changeRecentPage(m_state->page() + 1);
    });
    layout->addWidget(previous);
    layout->addWidget(page);
    layout->addWidget(next);
    return row;
}
