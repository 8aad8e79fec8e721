/*
 * Lets the user pick or type a top-up amount and hands the result to whoever opened the dialog.
 * The widgets are built once, mostly without texts; refresh() then fills in texts, colours, the
 * checked chip and the validity display from m_amount. Chips and typing both end in an update of
 * m_amount followed by refresh(), so the parts of the dialog cannot disagree about the amount. On
 * confirmation the request is popped through the navigator; no payment call is made here.
 */
#include "features/billing/billing_topup_dialog.h"

#include "features/billing/billing_topup_amount.h"
#include "features/billing/credit_topup_request.h"
#include "features/billing/texts/billing_texts.h"

#include "core/strings/app_strings_scope.h"
#include "core/theme/scaled_font.h"
#include "core/theme/theme_scope.h"
#include "core/theme/vantle_tokens.h"
#include "platform/controls/wrapped_label.h"
#include "platform/desktop/dialog_actions.h"
#include "platform/navigation/app_navigator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace VantleToken;

namespace {

constexpr int kContentWidth = 400;

} // namespace

// The content must exist before the initial amount is set, since that writes to the field and
// refreshes the labels. The conversion to int gives "50" without a point, so an untouched amount
// is sent as an integer.
BillingTopupDialog::BillingTopupDialog(double creditsPerUsd, bool couponsEnabled, QWidget *parent)
    : QWidget(parent)
    , m_creditsPerUsd(creditsPerUsd)
    , m_couponsEnabled(couponsEnabled)
    , m_amount(BillingTopupAmount::kInitial)
{
    setObjectName(u"billing-topup-dialog"_s);
    setupContent();
    setAmountText(QString::number(int(BillingTopupAmount::kInitial)));
}

void BillingTopupDialog::setupContent()
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(kPaddingXl, kPaddingXl, kPaddingXl, kPaddingL);
    column->setSpacing(kPaddingS);
    m_title = wrappedLabel(u"billing-topup-title"_s);
    QFont title = scaledFont(m_title->font(), 1.25);
    title.setWeight(QFont::DemiBold);
    m_title->setFont(title);
    // The title's minimum width keeps the whole column at least this wide, so the wrapped labels
    // do not collapse into a narrow dialog.
    m_title->setMinimumWidth(kContentWidth);
    column->addWidget(m_title);
    m_intro = wrappedLabel(u"billing-topup-intro"_s, u"muted"_s);
    column->addWidget(m_intro);

    auto *chips = new QHBoxLayout;
    chips->setSpacing(kPaddingS);
    for (const int preset : BillingTopupAmount::presets()) {
        auto *chip = new QPushButton(BillingTopupAmount::presetLabel(preset));
        chip->setObjectName(u"billing-topup-preset-%1"_s.arg(preset));
        chip->setProperty("variant", u"outlined"_s);
        chip->setCheckable(true);
        // A chip reflects the amount; choosing one sets it, from a click, a key or a
        // screen reader's toggle alike.
        connect(chip, &QPushButton::toggled, this, [this, preset](bool checked) {
            // Clicking the chip that is already chosen unchecks it, although the amount is still
            // its value. The refresh in the other branch checks it again, so with 100 entered the
            // 100 chip stays chosen.
            if (checked)
                setAmountText(QString::number(preset));
            else
                refresh();
        });
        m_presets.append(chip);
        chips->addWidget(chip);
    }
    chips->addStretch();
    column->addLayout(chips);

    m_amountLabel = wrappedLabel(u"billing-topup-amount-label"_s);
    column->addWidget(m_amountLabel);
    m_amountField = new QLineEdit;
    m_amountField->setObjectName(u"billing-topup-amount"_s);
    m_amountField->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // Digits and points only, character by character.
    m_amountField->setValidator(
        new QRegularExpressionValidator(QRegularExpression(u"[0-9.]*"_s), m_amountField));
    // The dollar sign is a child laid over the field and belongs to no layout, so the field's text
    // needs a left margin as wide as the sign plus a gap, or the digits would run under it. The
    // sign never becomes part of the amount text.
    auto *prefix = new QLabel(u"$ "_s, m_amountField);
    prefix->setObjectName(u"billing-topup-amount-prefix"_s);
    m_amountField->setTextMargins(prefix->sizeHint().width() + kPaddingS, 0, 0, 0);
    prefix->move(kPaddingM, 0);
    prefix->setMinimumHeight(kControlHeight);
    m_amountLabel->setBuddy(m_amountField);
    // textEdited fires for the user's edits but not for setText, so setting a preset does not come
    // back through here. That is why setAmountText updates m_amount itself.
    connect(m_amountField, &QLineEdit::textEdited, this, [this](const QString &text) {
        m_amount = BillingTopupAmount::valueOf(text);
        refresh();
    });
    column->addWidget(m_amountField);
    m_amountError = wrappedLabel(u"billing-topup-amount-error"_s, u"error"_s);
    column->addWidget(m_amountError);
    m_rate = wrappedLabel(u"billing-topup-rate"_s, u"muted"_s);
    column->addWidget(m_rate);

    m_couponLabel = wrappedLabel(u"billing-topup-coupon-label"_s);
    column->addWidget(m_couponLabel);
    m_coupon = new QLineEdit;
    m_coupon->setObjectName(u"billing-topup-coupon"_s);
    m_coupon->setInputMethodHints(Qt::ImhUppercaseOnly | Qt::ImhNoPredictiveText);
    m_couponLabel->setBuddy(m_coupon);
    column->addWidget(m_coupon);
    // The coupon widgets are created even when coupons are off and merely hidden, so refresh() can
    // set their texts without a null check.
    m_couponLabel->setVisible(m_couponsEnabled);
    m_coupon->setVisible(m_couponsEnabled);

    const DialogActions actions =
        DialogActions::make(u"billing-topup-cancel"_s, u"billing-topup-continue"_s);
    m_cancel = actions.dismiss;
    m_continue = actions.confirm;
    column->addSpacing(kPaddingS);
    column->addLayout(actions.row);
    // Popping without a value is how the opener tells a cancel from a confirmed request.
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        if (AppNavigator *navigator = AppNavigator::of(this))
            navigator->pop();
    });
    connect(m_continue, &QPushButton::clicked, this, [this] { continueToPayment(); });
}

void BillingTopupDialog::setAmountText(const QString &text)
{
    m_amountField->setText(text);
    // The value has to be stored before refresh(), which reads m_amount and not the field.
    m_amount = BillingTopupAmount::valueOf(text);
    refresh();
}

// Safe to repeat after any change of amount, language or theme, as it derives everything from the
// current scopes and m_amount. It leaves the amount field's text alone, so typing and the cursor
// are not disturbed.
void BillingTopupDialog::refresh()
{
    const AppStrings &table = strings(this);
    const BillingTexts texts(table);
    m_title->setText(texts.classicTopupTitle());
    m_intro->setText(texts.classicTopupIntro());
    const QList<int> presets = BillingTopupAmount::presets();
    const VantleColorScheme &scheme = ThemeScope::of(this).scheme;
    // The chosen chip in the secondary container, as selected chips are drawn elsewhere.
    const QString chosen =
        u"QPushButton:checked { background: %1; color: %2; border-color: %1; }"_s.arg(
            scheme.secondaryContainer.name(QColor::HexArgb),
            scheme.onSecondaryContainer.name(QColor::HexArgb));
    for (qsizetype index = 0; index < m_presets.size(); ++index) {
        // Without the blocker setChecked would emit toggled, whose handler calls back into
        // refresh() or setAmountText() in the middle of this loop.
        const QSignalBlocker blocker(m_presets[index]);
        // The chips were created from the same presets() list, so the indexes match. A typed 100
        // also checks the 100 chip, while 75 matches none and leaves them all unchecked.
        m_presets[index]->setChecked(m_amount == presets[index]);
        // All chips get the same sheet; its :checked selector limits the colours to the chosen
        // one. Setting it on each refresh picks up a changed theme.
        m_presets[index]->setStyleSheet(chosen);
    }
    m_amountLabel->setText(texts.classicTopupAmountLabel());
    m_amountField->setAccessibleName(texts.classicTopupAmountLabel());
    // One result drives both the error and the button: 7 shows the error and disables Continue, 75
    // hides it and enables the button.
    const bool valid = BillingTopupAmount::isValid(m_amount);
    m_amountError->setText(texts.classicTopupAmountError());
    m_amountError->setVisible(!valid);
    m_rate->setText(table.billingCreditsExchangeRate(m_creditsPerUsd));
    m_couponLabel->setText(texts.classicTopupCoupon());
    m_coupon->setAccessibleName(texts.classicTopupCoupon());
    m_cancel->setText(texts.topupCancel());
    m_continue->setText(texts.classicTopupContinue());
    m_continue->setEnabled(valid);
}

void BillingTopupDialog::continueToPayment()
{
    // Repeats the check behind the button's enabled state, so a call by another route cannot pop a
    // request with an amount outside the rules.
    if (!BillingTopupAmount::isValid(m_amount))
        return;
    CreditTopupRequest request;
    // Built from the text and not from m_amount, because the double no longer tells "50" from
    // "50.0", and the request sends the first as an integer and the second as a real number.
    request.amount = BillingTopupAmount::requestAmount(m_amountField->text());
    // With coupons off the hidden field is ignored. A code of blanks leaves couponCode unset, so
    // the receiver sees no coupon instead of an empty one.
    const QString code = m_couponsEnabled ? m_coupon->text().trimmed() : QString();
    if (!code.isEmpty())
        request.couponCode = code;
    if (AppNavigator *navigator = AppNavigator::of(this))
        navigator->pop(QVariant::fromValue(request));
}
