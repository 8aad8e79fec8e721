/*
 * Shows a shared app's host name and usage figures and offers to rotate its key or to unsubscribe.
 * The dialog carries out neither: a press pops the route with the matching enum value, and ask()
 * returns it for the caller to act on. usageRows() turns the figures into finished text, and the
 * constructor lays those rows out. Host name and usage are both optional, and their part is left
 * out when absent.
 */
#include "features/marketplace/page/marketplace_manage_dialog.h"

#include "features/marketplace/page/marketplace_dialog_frame.h"
#include "features/marketplace/texts/marketplace_texts.h"

#include "core/strings/app_strings.h"
#include "core/strings/app_strings_scope.h"
#include "core/strings/text_number_format.h"
#include "core/theme/theme_scope.h"
#include "core/theme/vantle_tokens.h"
#include "platform/desktop/app_dialogs.h"
#include "platform/navigation/app_navigator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace VantleToken;

namespace {

constexpr int kUsageGap = 16;

} // namespace

// The order here is the order on screen and also numbers the labels' object names. Without a free
// quota there are three rows, not four, and the calls row moves from index 2 to index 1.
QList<MarketplaceManageDialog::UsageRow>
MarketplaceManageDialog::usageRows(const MarketplaceSharedAppUsage &usage,
                                   const MarketplaceTexts &texts)
{
    QList<UsageRow> rows;
    rows.append({texts.usagePricing(),
                 usage.pricingMode == u"paid"_s ? texts.usagePaid() : texts.usageFree()});
    if (usage.freeQuota > 0) {
        // The custom unit wins whenever it is set, even if it is an empty string; freeUnit is used
        // when it is absent.
        const QString unit = usage.customUnitName.value_or(usage.freeUnit);
        // Used amount, quota and unit in one text: 25 of 100 with the unit "calls" reads "25 / 100
        // calls".
        rows.append({texts.usageFreeUsage(),
                     TextNumberFormat::plainNumber(usage.freeUnitsUsedPeriod) + u" / "_s +
                         TextNumberFormat::plainNumber(usage.freeQuota) + u' ' + unit});
    }
    rows.append({texts.usageCalls(), QString::number(usage.callCountPeriod)});
    // Four fixed decimals keep small charges visible: 1.5 becomes "$1.5000" and 0.0012 becomes
    // "$0.0012".
    rows.append(
        {texts.usageCharged(), u"$"_s + QString::number(usage.totalChargedUsdPeriod, 'f', 4)});
    return rows;
}

// Both app and usage are read during construction and not kept, so later changes to them don't
// reach an open dialog.
MarketplaceManageDialog::MarketplaceManageDialog(
    const MarketplaceApp &app,
    const std::optional<MarketplaceSharedAppUsage> &usage,
    QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"marketplace-manage-dialog"_s);
    const AppStrings &shared = strings(parent);
    const MarketplaceTexts texts(shared);
    const VantleAppTheme &theme = ThemeScope::of(parent);
    QVBoxLayout *outer = MarketplaceDialogFrame::column(
        this, parent, texts.manageApp(), u"marketplace-manage-title"_s);
    if (app.hostname) {
        auto *host = new QLabel(*app.hostname);
        host->setObjectName(u"marketplace-manage-hostname"_s);
        // The host name is shown literally, and the flags below let the user select it for
        // copying.
        host->setTextFormat(Qt::PlainText);
        host->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        host->setProperty("tone", u"muted"_s);
        host->setWordWrap(true);
        outer->addWidget(host);
    }
    if (usage) {
        // Adds just what kUsageGap has over kPaddingM, so the gap comes to 16 where the column's
        // own spacing is kPaddingM.
        outer->addSpacing(kUsageGap - kPaddingM);
        int index = 0;
        // The label takes the spare width and may wrap, while the value keeps its own width at the
        // right edge.
        for (const UsageRow &row : usageRows(*usage, texts)) {
            auto *line = new QHBoxLayout;
            line->setSpacing(kPaddingM);
            auto *label = new QLabel(row.label);
            label->setObjectName(u"marketplace-usage-label-%1"_s.arg(index));
            label->setWordWrap(true);
            line->addWidget(label, 1);
            auto *value = new QLabel(row.value);
            value->setObjectName(u"marketplace-usage-value-%1"_s.arg(index));
            value->setTextFormat(Qt::PlainText);
            QFont bold = value->font();
            bold.setBold(true);
            value->setFont(bold);
            line->addWidget(value, 0, Qt::AlignRight);
            outer->addLayout(line);
            ++index;
        }
    }

    auto *actions = new QHBoxLayout;
    actions->setSpacing(kPaddingS);
    // Captures this alone and is copied into the handlers below, so they don't depend on the local
    // once the constructor returns.
    auto pick = [this](MarketplaceSharedManageAction action) {
        if (AppNavigator *navigator = AppNavigator::of(this))
            navigator->pop(QVariant::fromValue(action));
    };
    auto *unsubscribe = MarketplaceDialogFrame::button(
        texts.manageUnsubscribe(), u"marketplace-manage-unsubscribe"_s, true);
    // Colours this one button with the theme's error colour, written into the style as a hex name
    // such as #b3261e.
    unsubscribe->setStyleSheet(u"color: %1;"_s.arg(theme.scheme.error.name()));
    connect(unsubscribe, &QPushButton::clicked, this, [pick] {
        pick(MarketplaceSharedManageAction::unsubscribe);
    });
    actions->addWidget(unsubscribe);
    // The stretch keeps unsubscribe at the left, apart from the two buttons that follow.
    actions->addStretch(1);
    auto *rotate = MarketplaceDialogFrame::button(
        texts.manageRotateKey(), u"marketplace-manage-rotate"_s, true);
    connect(rotate, &QPushButton::clicked, this, [pick] {
        pick(MarketplaceSharedManageAction::rotateKey);
    });
    actions->addWidget(rotate);
    auto *close =
        MarketplaceDialogFrame::button(shared.closeLabel(), u"marketplace-manage-close"_s, false);
    connect(close, &QPushButton::clicked, this, [this] {
        if (AppNavigator *navigator = AppNavigator::of(this))
            navigator->pop();
    });
    actions->addWidget(close);
    outer->addSpacing(kPaddingS);
    outer->addLayout(actions);
}

// The dialog takes app and usage by reference, but the coroutine's own copies stand behind them.
// The type given to showAppDialog must stay the one that pick wraps in its QVariant.
QCoro::Task<std::optional<MarketplaceSharedManageAction>> MarketplaceManageDialog::ask(
    QWidget *context, MarketplaceApp app, std::optional<MarketplaceSharedAppUsage> usage)
{
    auto *dialog = new MarketplaceManageDialog(app, usage, context);
    AppDialogOptions options;
    options.name = u"marketplace-manage"_s;
    QCoro::Task<std::optional<MarketplaceSharedManageAction>> shown =
        showAppDialog<MarketplaceSharedManageAction>(context, dialog, std::move(options));
    std::optional<MarketplaceSharedManageAction> picked = co_await std::move(shown);
    co_return picked;
}
