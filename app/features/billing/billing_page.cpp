#include "features/billing/billing_page.h"

#include "features/billing/billing_format.h"
#include "features/billing/billing_payment_list.h"
#include "features/billing/billing_service.h"
#include "features/billing/billing_topup_dialog.h"
#include "features/billing/credit_lots_card.h"
#include "features/billing/credit_topup_dialog.h"
#include "features/billing/texts/billing_texts.h"
#include "features/billing/views/billing_centred_view.h"

#include "core/app_lifecycle.h"
#include "core/detached_task.h"
#include "core/strings/app_strings.h"
#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "core/theme/vantle_text_scale_boundary.h"
#include "core/theme/vantle_tokens.h"
#include "platform/controls/outlined_card.h"
#include "platform/desktop/app_dialogs.h"
#include "platform/desktop/app_toast.h"
#include "platform/desktop/desktop_divider.h"
#include "platform/external_link.h"

#include <QButtonGroup>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace VantleToken;

namespace {

QLabel *label(const QString &name, const QString &text, const QFont &font, bool wrap = true)
{
    auto *widget = new QLabel(text);
    widget->setObjectName(name);
    widget->setFont(font);
    widget->setWordWrap(wrap);
    return widget;
}

QLabel *muted(QLabel *widget)
{
    widget->setProperty("tone", u"muted"_s);
    return widget;
}

// A filled card in one of the scheme's container colours.
QFrame *filledCard(const QString &name, const QColor &background, const QColor &foreground)
{
    auto *card = new QFrame;
    card->setObjectName(name);
    card->setStyleSheet(u"QFrame#%1 { background: %2; border-radius: %3px; } "
                        "QFrame#%1 QLabel { color: %4; background: transparent; }"_s.arg(
                            name,
                            background.name(QColor::HexArgb),
                            QString::number(kRadiusM),
                            foreground.name(QColor::HexArgb)));
    return card;
}

QString languageOf(const QWidget *widget)
{
    return strings(widget).isChinese() ? u"zh"_s : u"en"_s;
}

} // namespace

BillingPage::BillingPage(AuthSessionController &session,
                         BillingService &service,
                         AppClock &clock,
                         std::function<void(QWidget *origin)> openLogin,
                         bool balanceRequired,
                         std::optional<QString> balanceRequiredMessage,
                         QWidget *parent)
    : BillingAreaPage(u"billing-page"_s, parent)
    , m_state(new BillingPageState(session, service, AppLifecycle::instance(), this))
    , m_service(service)
    , m_clock(clock)
    , m_openLogin(std::move(openLogin))
    , m_balanceRequired(balanceRequired)
    , m_balanceRequiredMessage(std::move(balanceRequiredMessage))
{
    m_topupBar = new QProgressBar;
    m_topupBar->setObjectName(u"billing-topup-progress"_s);
    m_topupBar->setRange(0, 0);
    m_topupBar->setTextVisible(false);
    m_topupBar->setFixedHeight(3);
    m_topupBar->hide();
    putAbove(m_topupBar);
    connect(m_state, &BillingPageState::changed, this, [this] { refresh(); });
    connect(m_state,
            &BillingPageState::topupFailed,
            this,
            [this](BillingPageState::TopupFailure failure) {
                const BillingTexts texts = BillingTexts::of(this);
                switch (failure) {
                case BillingPageState::TopupFailure::urlMissing:
                    showMessage(texts.billingTopupUrlMissing());
                    break;
                case BillingPageState::TopupFailure::cannotOpen:
                    showMessage(texts.billingOpenCheckoutFailed());
                    break;
                case BillingPageState::TopupFailure::failed:
                    showMessage(texts.billingTopupFailed());
                    break;
                }
            });
    syncLanguage();
}

BillingPage::~BillingPage() = default;

BillingPaymentList *BillingPage::paymentList() const
{
    return m_column ? m_column->findChild<BillingPaymentList *>() : nullptr;
}

void BillingPage::syncLanguage()
{
    body()->invalidate();
    m_state->setLanguage(languageOf(this));
    refresh();
}

void BillingPage::showMessage(const QString &message)
{
    AppToast::show(this, message, AppToastTone::info);
}

void BillingPage::openPaymentLink(const QString &link)
{
    // A payment record comes from outside: its scheme must not pick a handler on this machine.
    if (!openExternalLink(link))
        showMessage(BillingTexts::of(this).billingOpenCheckoutFailed());
}

void BillingPage::startTopup()
{
    BillingPageState::TopupDialog dialog =
        [this](bool creditPack) -> QCoro::Task<std::optional<BillingPageState::TopupRequest>> {
        const bool coupons = m_state->features().marketingCoupons;
        QWidget *content = nullptr;
        if (creditPack)
            content = new CreditTopupDialog(m_service, m_clock, coupons);
        else
            content = new BillingTopupDialog(
                m_state->summary() ? m_state->summary()->creditsPerUsd : 100, coupons);
        return showAppDialog<BillingPageState::TopupRequest>(this, content);
    };
    BillingPageState::OpenCheckout open = [](const QUrl &url) {
        return openExternalLinkChecked(url.toString(QUrl::FullyEncoded));
    };
    runDetached(m_state->openTopup(std::move(dialog), std::move(open)), u"[billing] top-up"_s);
}

void BillingPage::refresh()
{
    setTitle(strings(this).billingCenterTitle());
    m_topupBar->setVisible(m_state->isTopupInProgress());
    showBody(StatePageBody::stateFor({.signedIn = m_state->isSignedIn(),
                                      .loaded = m_state->summary().has_value(),
                                      .loading = m_state->isLoading(),
                                      .failed = m_state->errorMessage().has_value()}));
}

QWidget *BillingPage::centredView(const QString &name,
                                  const QString &message,
                                  const QString &button,
                                  std::function<void()> action)
{
    return billingCentredView(this, name, message, button, std::move(action));
}

void BillingPage::showBody(State state)
{
    if (state == State::content) {
        QWidget *column = contentColumn();
        m_column = column;
        body()->showScrolled(column, {.name = u"billing-scroll"_s, .refresh = [this] {
                                          return m_state->load();
                                      }});
        return;
    }
    if (body()->shows(state))
        return;
    const AppStrings &shared = strings(this);
    const BillingTexts texts = BillingTexts::of(this);
    QWidget *next = nullptr;
    switch (state) {
    case State::signIn:
        next = centredView(u"billing-login"_s,
                           shared.loginRequiredTitle() + u"\n"_s + texts.billingLoginLine(),
                           shared.loginLabel(),
                           [this] {
                               if (m_openLogin)
                                   m_openLogin(this);
                           });
        break;
    case State::progress:
        next = StatePageBody::progressView(u"billing-progress"_s);
        break;
    case State::error: {
        const QString message = m_state->errorMessage()->isEmpty() ? texts.billingLoadError()
                                                                   : *m_state->errorMessage();
        next = centredView(u"billing-error"_s, message, shared.retryLabel(), [this] {
            runDetached(m_state->load(), u"[billing] retry"_s);
        });
        break;
    }
    case State::empty:
        next = centredView(u"billing-empty"_s, texts.billingEmpty(), shared.refreshLabel(), [this] {
            runDetached(m_state->load(), u"[billing] refresh"_s);
        });
        break;
    case State::none:
    case State::content:
        return;
    }
    m_column = nullptr;
    body()->show(state, next);
}

QWidget *BillingPage::contentColumn()
{
    const VantleAppTheme &theme = ThemeScope::of(this);
    const qreal scale = VantleTextScaleBoundary::of(this);
    auto *outer = new QWidget;
    outer->setObjectName(u"billing-content"_s);
    outer->setAutoFillBackground(false);
    auto *row = new QHBoxLayout(outer);
    row->setContentsMargins(kPaddingXl, kPaddingL, kPaddingXl, kPaddingXl);
    auto *inner = new QWidget;
    inner->setObjectName(u"billing-column"_s);
    inner->setMaximumWidth(kMaxContentWidth);
    row->addStretch();
    row->addWidget(inner, 1000);
    row->addStretch();
    auto *column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kSpace16);
    column->addWidget(muted(label(u"billing-subtitle"_s,
                                  BillingTexts::of(this).billingPageSubtitle(),
                                  theme.textTheme.bodyMedium.font(scale))));
    if (m_balanceRequired)
        column->addWidget(balanceRequiredPrompt());
    if (m_state->errorMessage())
        column->addWidget(inlineError());
    column->addWidget(balanceCard());
    if (m_state->summary()->creditLots)
        column->addWidget(new CreditLotsCard(*m_state->summary()->creditLots, m_clock));
    column->addWidget(historySelector());
    if (m_tab == HistoryTab::payments || !m_state->features().marketingCoupons)
        column->addWidget(paymentsCard());
    else
        column->addWidget(couponsCard());
    column->addStretch();
    return outer;
}

QWidget *BillingPage::balanceRequiredPrompt()
{
    const VantleAppTheme &theme = ThemeScope::of(this);
    const qreal scale = VantleTextScaleBoundary::of(this);
    QFrame *card = filledCard(u"billing-balance-required"_s,
                              theme.scheme.primaryContainer,
                              theme.scheme.onPrimaryContainer);
    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(kPaddingL, kPaddingM, kPaddingL, kPaddingM);
    layout->addWidget(label(u"billing-balance-required-title"_s,
                            BillingTexts::of(this).billingBalanceRequiredTitle(),
                            theme.textTheme.titleSmall.font(scale)));
    layout->addWidget(
        label(u"billing-balance-required-message"_s,
              m_balanceRequiredMessage.value_or(strings(this).rechargePromptMessage()),
              theme.textTheme.bodyMedium.font(scale)));
    return card;
}

QWidget *BillingPage::inlineError()
{
    const VantleAppTheme &theme = ThemeScope::of(this);
    const qreal scale = VantleTextScaleBoundary::of(this);
    QFrame *card = filledCard(
        u"billing-inline-error"_s, theme.scheme.errorContainer, theme.scheme.onErrorContainer);
    auto *layout = new QHBoxLayout(card);
    layout->setContentsMargins(kPaddingL, kPaddingM, kPaddingL, kPaddingM);
    layout->addWidget(label(u"billing-inline-error-icon"_s,
                            u"\u26A0"_s,
                            theme.textTheme.titleSmall.font(scale),
                            false));
    const QString &message = *m_state->errorMessage();
    layout->addWidget(label(u"billing-inline-error-message"_s,
                            message.isEmpty() ? BillingTexts::of(this).billingLoadError() : message,
                            theme.textTheme.bodyMedium.font(scale)),
                      1);
    auto *retry = new QPushButton(strings(this).retryLabel());
    retry->setObjectName(u"billing-inline-error-retry"_s);
    retry->setProperty("variant", u"text"_s);
    connect(retry, &QPushButton::clicked, this, [this] {
        runDetached(m_state->load(), u"[billing] retry"_s);
    });
    layout->addWidget(retry);
    return card;
}

QWidget *BillingPage::balanceCard()
{
    const VantleAppTheme &theme = ThemeScope::of(this);
    const qreal scale = VantleTextScaleBoundary::of(this);
    const BillingTexts texts = BillingTexts::of(this);
    const BillingSummary &summary = *m_state->summary();
    auto *card = new OutlinedCard(u"billing-balance"_s, kPaddingL, kSpace8);
    card->column()->addWidget(label(u"billing-balance-title"_s,
                                    texts.billingBalanceTitle(),
                                    theme.textTheme.titleSmall.font(scale)));
    const bool lots = summary.creditLots.has_value();
    card->column()->addWidget(
        muted(label(u"billing-balance-subtitle"_s,
                    lots ? texts.billingBalanceSubtitleLots() : texts.billingBalanceSubtitle(),
                    theme.textTheme.bodySmall.font(scale))));
    const double usd = lots && summary.creditLots->totalUsd ? *summary.creditLots->totalUsd
                                                            : summary.balance.balance;
    QFont big = theme.textTheme.headlineSmall.font(scale);
    big.setBold(true);
    QLabel *amount = label(u"billing-balance-amount"_s,
                           BillingFormat::formatNumber(usd * summary.creditsPerUsd),
                           big,
                           false);
    card->column()->addWidget(amount);
    QLabel *rate = muted(label(u"billing-balance-rate"_s,
                               strings(this).billingCreditsExchangeRate(summary.creditsPerUsd),
                               theme.textTheme.bodySmall.font(scale)));
    rate->setAlignment(Qt::AlignCenter);
    card->column()->addWidget(rate);
    auto *add = new QPushButton(texts.billingAddCredits());
    add->setObjectName(u"billing-add-credits"_s);
    add->setMinimumHeight(kControlHeight);
    add->setEnabled(!m_state->isTopupInProgress());
    connect(add, &QPushButton::clicked, this, [this] { startTopup(); });
    card->column()->addWidget(add);
    return card;
}

QWidget *BillingPage::historySelector()
{
    const VantleAppTheme &theme = ThemeScope::of(this);
    const qreal scale = VantleTextScaleBoundary::of(this);
    const BillingTexts texts = BillingTexts::of(this);
    if (!m_state->features().marketingCoupons)
        return label(u"billing-history-heading"_s,
                     texts.billingPaymentHistory(),
                     theme.textTheme.titleSmall.font(scale));
    auto *box = new QWidget;
    box->setObjectName(u"billing-history-selector"_s);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto *group = new QButtonGroup(box);
    group->setExclusive(true);
    const std::pair<HistoryTab, QString> tabs[] = {
        {HistoryTab::payments, texts.billingPaymentHistory()},
        {HistoryTab::coupons, texts.billingCouponHistory()},
    };
    for (const auto &[tab, text] : tabs) {
        auto *segment = new QToolButton;
        segment->setObjectName(tab == HistoryTab::payments ? u"billing-history-payments"_s
                                                           : u"billing-history-coupons"_s);
        segment->setText(text);
        segment->setCheckable(true);
        segment->setChecked(tab == m_tab);
        segment->setProperty("segment", true);
        segment->setMinimumHeight(kControlHeight - kSpace8);
        group->addButton(segment);
        connect(segment, &QToolButton::toggled, this, [this, tab = tab](bool checked) {
            if (!checked || m_tab == tab)
                return;
            m_tab = tab;
            // Queued: the segment that toggled lives in the column being replaced.
            QMetaObject::invokeMethod(
                this, [this] { refresh(); }, Qt::QueuedConnection);
        });
        row->addWidget(segment);
    }
    row->addStretch();
    return box;
}

QWidget *BillingPage::paymentsCard()
{
    const VantleAppTheme &theme = ThemeScope::of(this);
    const qreal scale = VantleTextScaleBoundary::of(this);
    const BillingTexts texts = BillingTexts::of(this);
    auto *card = new OutlinedCard(u"billing-payments"_s, kPaddingL, kSpace8);
    card->column()->addWidget(label(u"billing-payments-title"_s,
                                    texts.billingPaymentHistory(),
                                    theme.textTheme.titleSmall.font(scale)));
    card->column()->addWidget(muted(label(u"billing-payments-line"_s,
                                          texts.billingPaymentsLine(),
                                          theme.textTheme.bodySmall.font(scale))));
    if (m_state->paymentsFailed()) {
        QLabel *failed = label(u"billing-payments-failed"_s,
                               texts.billingPaymentsFailed(),
                               theme.textTheme.bodyMedium.font(scale));
        failed->setProperty("tone", u"error"_s);
        card->column()->addWidget(failed);
    } else if (m_state->payments().isEmpty()) {
        card->column()->addWidget(muted(label(u"billing-payments-empty"_s,
                                              texts.billingPaymentsEmpty(),
                                              theme.textTheme.bodyMedium.font(scale))));
    } else {
        auto *list = new BillingPaymentList;
        list->setAccessibleName(texts.billingPaymentHistory());
        list->setPayments(m_state->payments());
        connect(list, &BillingPaymentList::linkActivated, this, [this](const QString &link) {
            openPaymentLink(link);
        });
        card->column()->addWidget(list);
    }
    return card;
}

QWidget *BillingPage::couponsCard()
{
    const VantleAppTheme &theme = ThemeScope::of(this);
    const qreal scale = VantleTextScaleBoundary::of(this);
    const BillingTexts texts = BillingTexts::of(this);
    const AppStrings &shared = strings(this);
    auto *card = new OutlinedCard(u"billing-coupons"_s, kPaddingL, kSpace8);
    card->column()->addWidget(label(u"billing-coupons-title"_s,
                                    texts.billingCouponHistory(),
                                    theme.textTheme.titleSmall.font(scale)));
    card->column()->addWidget(muted(label(u"billing-coupons-line"_s,
                                          texts.billingCouponsLine(),
                                          theme.textTheme.bodySmall.font(scale))));
    if (m_state->couponsFailed()) {
        QLabel *failed = label(u"billing-coupons-failed"_s,
                               texts.billingCouponsFailed(),
                               theme.textTheme.bodyMedium.font(scale));
        failed->setProperty("tone", u"error"_s);
        card->column()->addWidget(failed);
        return card;
    }
    auto *section = new OutlinedCard(u"billing-coupon-usage"_s, kPaddingM, kSpace8);
    section->column()->addWidget(label(u"billing-coupon-usage-title"_s,
                                       texts.billingCouponUsage(),
                                       theme.textTheme.labelLarge.font(scale)));
    section->column()->addWidget(new DesktopDivider(Qt::Horizontal));
    const QList<CouponUsageRecord> &usages = m_state->couponHistory().usages;
    if (usages.isEmpty())
        section->column()->addWidget(muted(label(u"billing-coupon-none"_s,
                                                 texts.billingCouponNone(),
                                                 theme.textTheme.bodyMedium.font(scale))));
    for (qsizetype index = 0; index < usages.size(); ++index) {
        const CouponUsageRecord &usage = usages[index];
        if (index > 0)
            section->column()->addWidget(new DesktopDivider(Qt::Horizontal));
        section->column()->addWidget(
            label(u"billing-coupon-name"_s,
                  usage.campaignName.isEmpty() ? texts.billingCouponUnknown() : usage.campaignName,
                  theme.textTheme.bodyMedium.font(scale)));
        QStringList chips;
        if (!usage.code.isEmpty())
            chips << usage.code;
        chips << shared.billingCouponPaymentKind(usage.paymentKind)
              << shared.billingCouponStatus(usage.status);
        if (usage.appliedAt)
            chips << BillingFormat::formatDateTime(*usage.appliedAt);
        section->column()->addWidget(muted(label(u"billing-coupon-chips"_s,
                                                 chips.join(u"  ·  "_s),
                                                 theme.textTheme.bodySmall.font(scale))));
        auto *amounts = new QHBoxLayout;
        const std::pair<QString, QString> values[] = {
            {texts.billingListPrice(), BillingFormat::money(usage.listAmountUsd)},
            {texts.billingDiscount(), u"-"_s + BillingFormat::money(usage.discountAmountUsd)},
            {texts.billingPaid(), BillingFormat::money(usage.paidAmountUsd)},
        };
        for (const auto &[caption, value] : values) {
            auto *pair = new QVBoxLayout;
            pair->addWidget(muted(label(u"billing-coupon-amount-label"_s,
                                        caption,
                                        theme.textTheme.labelSmall.font(scale))));
            pair->addWidget(
                label(u"billing-coupon-amount"_s, value, theme.textTheme.bodyMedium.font(scale)));
            amounts->addLayout(pair);
        }
        amounts->addStretch();
        section->column()->addLayout(amounts);
    }
    card->column()->addWidget(section);
    return card;
}
