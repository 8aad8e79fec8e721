/*
 * Builds the dialog's widgets once and afterwards only rewrites their texts, visibility and
 * enabled state. What the user does with the tier, the amount or the retry button goes to the
 * state object, which answers with changed(); that runs refresh(), which leaves the tier fields
 * and the estimate to two helpers. The coupon text is the one input the state does not hold: it
 * stays in its field until continueToPayment() reads it. The constructor connects changed() and
 * draws once before it starts the load, so the dialog follows the load from its first step.
 */
#include "features/billing/credit_topup_dialog.h"

#include "features/billing/texts/billing_texts.h"

#include "core/iso_date_time.h"
#include "core/strings/app_strings.h"
#include "core/theme/theme_scope.h"
#include "core/theme/vantle_text_scale_boundary.h"
#include "core/theme/vantle_tokens.h"
#include "platform/controls/window_fitted_scroll_area.h"
#include "platform/controls/wrapped_label.h"
#include "platform/desktop/dialog_actions.h"
#include "platform/desktop/modal_select_field.h"
#include "platform/navigation/app_navigator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace VantleToken;

namespace {

// The window height the dialog leaves free around its content before the content scrolls.
constexpr int kWindowMargin = 160;

// A JSON value as the dialog writes it: a text as it is, anything else as JSON prints it
// (5, 5.5), an absent value empty.
QString jsonText(const Json *value)
{
    // A JSON null would otherwise be dumped as the word null and reach the user.
    if (!value || value->is_null())
        return QString();
    // dump() would put quotes around a string, so a string is read out directly.
    if (value->is_string())
        return value->get<QString>();
    return QString::fromStdString(value->dump());
}

// Makes a container without a parent and points layout at its new column, so that a block of
// widgets can be shown or hidden with one call. The caller has to add the result to a layout,
// which gives it a parent and with that an owner. gapBefore is a margin inside the widget, so the
// gap vanishes together with a hidden block.
QWidget *group(QVBoxLayout *&layout, int gapBefore)
{
    auto *widget = new QWidget;
    layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, gapBefore, 0, 0);
    layout->setSpacing(0);
    return widget;
}

} // namespace

CreditTopupDialog::CreditTopupDialog(BillingService &service,
                                     AppClock &clock,
                                     bool couponsEnabled,
                                     QWidget *parent)
    : QWidget(parent)
    , m_state(new CreditTopupDialogState(service, clock, this))
    , m_couponsEnabled(couponsEnabled)
{
    setObjectName(u"credit-topup-dialog"_s);
    auto *content = new QWidget;
    content->setFixedWidth(kContentWidth);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    QVBoxLayout *fields = nullptr;
    m_fields = group(fields, 0);
    m_tier = new ModalSelectField;
    m_tier->setObjectName(u"credit-topup-tier"_s);
    // The option values are the tier indices that refreshTiers() assigns, so the value read back
    // as an int is what selectTier() expects.
    m_tier->setOnChangedAs<int>([this](int index) { m_state->selectTier(index); });
    fields->addWidget(m_tier);
    fields->addSpacing(kSpace16);
    m_amountLabel = wrappedLabel(u"credit-topup-amount-label"_s);
    fields->addWidget(m_amountLabel);
    fields->addSpacing(kSpace4);
    m_amount = new QLineEdit;
    m_amount->setObjectName(u"credit-topup-amount"_s);
    // A hint for on-screen keyboards; it rejects nothing that is typed. Whether the text is a
    // number is decided by the state's parseAmount().
    m_amount->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_amountLabel->setBuddy(m_amount);
    fields->addWidget(m_amount);
    m_amountError = wrappedLabel(u"credit-topup-amount-error"_s, u"error"_s);
    fields->addWidget(m_amountError);
    fields->addSpacing(kSpace16);
    column->addWidget(m_fields);
    // Only what the user types asks for an estimate; text set from the state does not.
    connect(m_amount, &QLineEdit::textEdited, this, [this](const QString &text) {
        m_state->editAmount(text);
    });

    m_progress = new QProgressBar;
    m_progress->setObjectName(u"credit-topup-progress"_s);
    // An equal minimum and maximum turn the bar into a busy indicator, since the progress of a
    // request is not known.
    m_progress->setRange(0, 0);
    m_progress->setTextVisible(false);
    m_progress->setMaximumHeight(kSpace4);
    column->addWidget(m_progress);

    m_noTiers = wrappedLabel(u"credit-topup-no-tiers"_s);
    column->addWidget(m_noTiers);

    QVBoxLayout *failure = nullptr;
    m_failure = group(failure, 0);
    m_error = wrappedLabel(u"credit-topup-error"_s, u"error"_s);
    failure->addWidget(m_error);
    failure->addSpacing(kSpace8);
    m_retry = new QPushButton;
    m_retry->setObjectName(u"credit-topup-retry"_s);
    m_retry->setProperty("variant", u"text"_s);
    failure->addWidget(m_retry, 0, Qt::AlignLeft);
    column->addWidget(m_failure);
    connect(m_retry, &QPushButton::clicked, this, [this] { m_state->retry(); });

    QVBoxLayout *estimate = nullptr;
    m_estimateGroup = group(estimate, 0);
    m_estimate = wrappedLabel(u"credit-topup-estimate"_s);
    estimate->addWidget(m_estimate);
    estimate->addSpacing(kSpace12);
    m_paidLine = wrappedLabel(u"credit-topup-paid"_s);
    estimate->addWidget(m_paidLine);
    estimate->addSpacing(kSpace8);
    m_bonusLine = wrappedLabel(u"credit-topup-bonus"_s);
    estimate->addWidget(m_bonusLine);
    estimate->addSpacing(kSpace12);
    m_note = wrappedLabel(u"credit-topup-note"_s, u"muted"_s);
    estimate->addWidget(m_note);
    column->addWidget(m_estimateGroup);

    QVBoxLayout *coupon = nullptr;
    m_couponGroup = group(coupon, kSpace16);
    m_couponLabel = wrappedLabel(u"credit-topup-coupon-label"_s);
    coupon->addWidget(m_couponLabel);
    coupon->addSpacing(kSpace4);
    m_coupon = new QLineEdit;
    m_coupon->setObjectName(u"credit-topup-coupon"_s);
    // These hints shape on-screen keyboards too and convert nothing: the code goes out in the case
    // it was typed, with only the outer spaces trimmed by request().
    m_coupon->setInputMethodHints(Qt::ImhUppercaseOnly | Qt::ImhNoPredictiveText);
    m_couponLabel->setBuddy(m_coupon);
    coupon->addWidget(m_coupon);
    column->addWidget(m_couponGroup);
    // Set once, because the flag is fixed for the life of the dialog and refresh() leaves this
    // group alone.
    m_couponGroup->setVisible(m_couponsEnabled);
    // Takes up spare height, so the visible blocks stay together at the top when others are
    // hidden.
    column->addStretch();

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(kPaddingXl, kPaddingXl, kPaddingXl, kPaddingL);
    outer->setSpacing(kPaddingL);
    m_title = wrappedLabel(u"credit-topup-title"_s);
    outer->addWidget(m_title);
    m_scroll = new WindowFittedScrollArea(content, kWindowMargin, kControlHeight);
    // Room for the content and for the scroll bar once the window is too short for it.
    m_scroll->setMinimumWidth(kContentWidth + kScrollBarWidth);
    outer->addWidget(m_scroll, 1);
    const DialogActions actions = DialogActions::make(u"credit-topup-cancel"_s,
                                                      u"credit-topup-continue"_s,
                                                      QSize(kControlHeight, kControlHeight));
    m_cancel = actions.dismiss;
    m_continue = actions.confirm;
    outer->addLayout(actions.row);
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        if (AppNavigator *navigator = AppNavigator::of(this))
            navigator->pop();
    });
    connect(m_continue, &QPushButton::clicked, this, [this] { continueToPayment(); });

    connect(m_state, &CreditTopupDialogState::changed, this, [this] { refresh(); });
    // The state starts out as loading, so this first pass shows the progress bar and hides the
    // fields, the failure and the estimate.
    refresh();
    m_state->load();
}

QString CreditTopupDialog::lifetimeText(const Json *days)
{
    if (!days || days->is_null())
        return u"∞"_s;
    return jsonText(days);
}

// A figure the tier lacks becomes an empty text in the label, whereas isValidAmount() counts a
// missing bound as 0.
QString CreditTopupDialog::tierLabel(const Json &tier, const BillingTexts &texts)
{
    return texts.topupTierOption(jsonText(JsonRead::find(tier, "minUsd")),
                                 jsonText(JsonRead::find(tier, "maxUsd")),
                                 jsonText(JsonRead::find(tier, "bonusPct")));
}

QString CreditTopupDialog::tierDescription(const Json &tier, const BillingTexts &texts)
{
    return texts.topupTierDescription(lifetimeText(JsonRead::find(tier, "expiresInDays")),
                                      lifetimeText(JsonRead::find(tier, "bonusExpiresInDays")));
}

QString CreditTopupDialog::expiryText(const Json *value, const BillingTexts &texts)
{
    // jsonText() turns an absent or null value into an empty text, so a missing date and an
    // unreadable one go through the same parser and need no separate check.
    const std::optional<QDateTime> moment = readIsoDateTime(jsonText(value));
    if (!moment)
        return texts.topupNoFixedExpiry();
    // The date follows the language of the dialog's texts, not the system's locale, so a sentence
    // and the date in it match.
    const QLocale locale = texts.isChinese() ? QLocale(QLocale::Chinese, QLocale::China)
                                             : QLocale(QLocale::English, QLocale::UnitedStates);
    // Converted to local time before the day is taken: 23:30 UTC on 1 March is shown as 2 March to
    // a user two hours ahead of UTC.
    return locale.toString(moment->toLocalTime().date(), QLocale::LongFormat);
}

// Runs after each changed() and also when m_scopes calls it, so texts, theme and text scale are
// looked up afresh here instead of being kept in members.
void CreditTopupDialog::refresh()
{
    const BillingTexts texts = BillingTexts::of(this);
    const VantleAppTheme &theme = ThemeScope::of(this);
    const qreal scale = VantleTextScaleBoundary::of(this);
    m_title->setText(texts.topupDialogTitle());
    m_title->setFont(theme.components.dialog.titleStyle.font(scale));
    refreshTiers(texts);

    m_progress->setVisible(m_state->isLoading());
    m_noTiers->setText(texts.topupNoTiers());
    // tiers() is none while the first load runs or after it failed, and the message stays hidden
    // then. Only a loaded list that is empty shows it.
    m_noTiers->setVisible(m_state->tiers() && m_state->tiers()->isEmpty());
    m_failure->setVisible(m_state->error().has_value());
    m_error->setText(m_state->error().value_or(QString()));
    m_retry->setText(strings(this).retryLabel());

    refreshPreview(texts);
    m_estimate->setFont(theme.textTheme.titleLarge.font(scale));

    m_couponLabel->setText(texts.topupCouponLabel());
    m_cancel->setText(texts.topupCancel());
    m_continue->setText(texts.topupContinue());
    m_continue->setEnabled(m_state->canContinue());
    // The content's height changes with what is shown.
    m_scroll->updateGeometry();
}

void CreditTopupDialog::refreshTiers(const BillingTexts &texts)
{
    const bool hasTiers = m_state->tiers() && !m_state->tiers()->isEmpty();
    m_fields->setVisible(hasTiers);
    // The code below dereferences tiers(), so it must not run without them. The hidden fields keep
    // their old contents.
    if (!hasTiers)
        return;
    QList<ModalSelectOption> options;
    const QList<Json> &tiers = *m_state->tiers();
    for (int index = 0; index < tiers.size(); ++index) {
        options.append(ModalSelectOption::of(
            index, tierLabel(tiers[index], texts), tierDescription(tiers[index], texts)));
    }
    m_tier->setLabel(texts.topupTierLabel());
    m_tier->setOptions(options);
    m_tier->setValue(QVariant::fromValue(m_state->selectedTier()));
    m_amountLabel->setText(texts.topupAmountLabel());
    // Set from the state only when it differs, so the caret stays where the user types.
    if (m_amount->text() != m_state->amountText())
        m_amount->setText(m_state->amountText());
    // Covers an empty or unreadable amount as well as one outside the tier or with more than two
    // decimals.
    const bool invalid = !m_state->isValid();
    m_amount->setProperty("error", invalid);
    // A style sheet rule that depends on a dynamic property is not applied again when the property
    // changes. Unpolishing and polishing makes the style look at "error" anew.
    m_amount->style()->unpolish(m_amount);
    m_amount->style()->polish(m_amount);
    m_amountError->setText(texts.topupAmountError());
    m_amountError->setVisible(invalid);
}

void CreditTopupDialog::refreshPreview(const BillingTexts &texts)
{
    const std::optional<Json> &preview = m_state->preview();
    const Json *purchasable = preview ? JsonRead::find(*preview, "purchasable") : nullptr;
    // Only a JSON true counts; a text "true" or the number 1 leaves the estimate hidden. The
    // state's isPurchasable() makes the same test, so the estimate and the continue button agree.
    const bool shown = purchasable && purchasable->is_boolean() && purchasable->get<bool>();
    m_estimateGroup->setVisible(shown);
    if (!shown)
        return;
    m_estimate->setText(texts.topupEstimate(jsonText(JsonRead::find(*preview, "issuedPoints"))));
    // The paid and the bonus credits can expire on different days, so each line reads its own date
    // from the preview.
    m_paidLine->setText(
        texts.topupPaidLine(jsonText(JsonRead::find(*preview, "basePoints")),
                            expiryText(JsonRead::find(*preview, "expiresAt"), texts)));
    m_bonusLine->setText(
        texts.topupBonusLine(jsonText(JsonRead::find(*preview, "bonusPoints")),
                             expiryText(JsonRead::find(*preview, "bonusExpiresAt"), texts)));
    m_note->setText(texts.topupNote());
}

void CreditTopupDialog::continueToPayment()
{
    // Guards the step itself, not just the button: with canContinue() true the amount is known to
    // parse, so request() carries a number and not a JSON null.
    if (!m_state->canContinue())
        return;
    // With coupons off an empty text is passed, which request() turns into no coupon code.
    const CreditTopupRequest request =
        m_state->request(m_couponsEnabled ? m_coupon->text() : QString());
    // The request travels to the dialog's opener inside a QVariant, which is why its header
    // declares it as a metatype.
    if (AppNavigator *navigator = AppNavigator::of(this))
        navigator->pop(QVariant::fromValue(request));
}
