/*
 * Shows the remaining credit as a card: title, spending order, any debt, then one entry per grant
 * and lot. The static functions turn the data and a given time into plain texts without touching
 * widgets, and entriesFor() combines them into titles and lines. rebuild() takes the current
 * language, theme and text scale, discards the old labels and creates new ones from those entries.
 * The card keeps its own lots but just a reference to the clock, which must outlive it.
 */
#include "features/billing/credit_lots_card.h"

#include "features/billing/texts/billing_texts.h"

#include "core/app_clock.h"
#include "core/theme/theme_scope.h"
#include "core/theme/vantle_text_scale_boundary.h"
#include "core/theme/vantle_tokens.h"
#include "platform/controls/tech_panel.h"

#include <QHash>
#include <QLabel>
#include <QLocale>
#include <QVBoxLayout>

#include <cmath>

using namespace Qt::StringLiterals;
using namespace VantleToken;

namespace {

QLocale localeOf(const BillingTexts &texts)
{
    return texts.isChinese() ? QLocale(QLocale::Chinese, QLocale::China)
                             : QLocale(QLocale::English, QLocale::UnitedStates);
}

// The label is created without a parent; adding it to the card's layout gives it one, and with
// that an owner.
QLabel *label(const QString &name, const QString &text, const QFont &font)
{
    auto *widget = new QLabel(text);
    widget->setObjectName(name);
    widget->setWordWrap(true);
    widget->setFont(font);
    return widget;
}

void clear(QLayout *layout)
{
    // takeAt passes ownership of the item to the caller, and deleting an item does not delete the
    // widget it manages, so the widget goes first. A nested layout is itself the item: it is
    // emptied by the recursive call and then deleted below.
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *widget = item->widget())
            delete widget;
        else if (QLayout *inner = item->layout())
            clear(inner);
        delete item;
    }
}

} // namespace

CreditLotsCard::CreditLotsCard(CreditLots lots, AppClock &clock, QWidget *parent)
    : QWidget(parent), m_lots(std::move(lots)), m_clock(clock)
{
    setObjectName(u"credit-lots-card"_s);
    auto *content = new QWidget;
    m_column = new QVBoxLayout(content);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    auto *panel = new TechPanel(content);
    panel->setPadding(QMargins(kPaddingL, kPaddingL, kPaddingL, kPaddingL));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(panel);
    // Comes last because it fills m_column, which by now sits inside the panel and the card.
    rebuild();
}

QString CreditLotsCard::sourceLabel(const QString &key, const BillingTexts &texts)
{
    using Label = QString (BillingTexts::*)() const;
    static const QHash<QString, Label> labels = {
        {u"pack_purchase"_s, &BillingTexts::creditSourcePackPurchase},
        {u"partner_topup"_s, &BillingTexts::creditSourcePartnerTopup},
        {u"legacy_balance"_s, &BillingTexts::creditSourceLegacyBalance},
        {u"admin_grant"_s, &BillingTexts::creditSourcePlatformGrant},
        {u"grant"_s, &BillingTexts::creditSourcePlatformGrant},
        {u"signup_bonus"_s, &BillingTexts::creditSourceSignupBonus},
        {u"reward"_s, &BillingTexts::creditSourceReward},
    };
    const auto found = labels.constFind(key);
    // An unknown source key is shown as it came, so a new kind of credit still gets a title. The
    // two grant keys deliberately share one label.
    return found == labels.cend() ? key : (texts.*found.value())();
}

QString CreditLotsCard::amountText(double x, const BillingTexts &texts)
{
    // llround has no defined result for infinity or NaN, so those show as 0. Halves round away
    // from zero: 12.5 gives 13, and 1234.4 reads "1,234" in the English locale.
    const qint64 whole = std::isfinite(x) ? qint64(std::llround(x)) : 0;
    return texts.creditLotsAmount(localeOf(texts).toString(whole));
}

QString CreditLotsCard::expiryText(const std::optional<QDateTime> &moment,
                                   const BillingTexts &texts,
                                   const QDateTime &now)
{
    // No moment means the credit does not expire, so neither a date nor the expiring-soon note is
    // added.
    if (!moment)
        return texts.creditLotsNeverExpires();
    // The date is the user's local one: 23:30 UTC on the 1st reads as the 2nd in a zone eight
    // hours ahead. The comparison below uses milliseconds since the epoch and does not depend on
    // the zone.
    QString text = texts.creditLotsValidUntil(
        localeOf(texts).toString(moment->toLocalTime().date(), QLocale::LongFormat));
    // Moments already past count as expiring soon too.
    if (moment->toMSecsSinceEpoch() - now.toMSecsSinceEpoch() <= kExpiringSoonMs)
        text += texts.creditLotsExpiringSoon();
    return text;
}

QString CreditLotsCard::orderText(bool bonusFirst, const BillingTexts &texts)
{
    return (bonusFirst ? texts.creditLotsBonusFirst() : texts.creditLotsPaidFirst()) +
           texts.creditLotsExpiryRule();
}

// Grants come before lots, both in the order of the data. A grant has a single expiry line,
// whereas a lot's paid and bonus parts can expire at different times and get a line each.
QList<CreditLotsCard::Entry>
CreditLotsCard::entriesFor(const CreditLots &lots, const BillingTexts &texts, const QDateTime &now)
{
    QList<Entry> entries;
    for (const CreditGrant &grant : lots.grants) {
        entries.append({.title = sourceLabel(grant.kind, texts) + u" · "_s +
                                 amountText(grant.remainingPoints, texts),
                        .lines = {expiryText(grant.expiresAt, texts, now)}});
    }
    for (const CreditLot &lot : lots.lots) {
        Entry entry{.title = sourceLabel(lot.source, texts) + u" · "_s +
                             amountText(lot.remainingPoints, texts)};
        // Used-up parts are skipped. A lot with 100 paid and 20 bonus points left gets two lines;
        // with the bonus spent it gets one, and with both at zero just its title.
        if (lot.remainingPaidPoints > 0) {
            entry.lines.append(texts.creditLotsPaidLine(amountText(lot.remainingPaidPoints, texts),
                                                        expiryText(lot.expiresAt, texts, now)));
        }
        if (lot.remainingBonusPoints > 0) {
            entry.lines.append(
                texts.creditLotsBonusLine(amountText(lot.remainingBonusPoints, texts),
                                          expiryText(lot.bonusExpiresAt, texts, now)));
        }
        entries.append(std::move(entry));
    }
    return entries;
}

void CreditLotsCard::rebuild()
{
    // The old labels are deleted here at once, so no pointer to one may be kept across a rebuild.
    clear(m_column);
    const BillingTexts texts = BillingTexts::of(this);
    const VantleAppTheme &theme = ThemeScope::of(this);
    const qreal scale = VantleTextScaleBoundary::of(this);
    const QFont body = theme.textTheme.bodyMedium.font(scale);

    m_column->addWidget(label(
        u"credit-lots-title"_s, texts.creditLotsTitle(), theme.textTheme.titleLarge.font(scale)));
    m_column->addSpacing(kSpace12);
    m_column->addWidget(label(u"credit-lots-order"_s, orderText(m_lots.bonusFirst, texts), body));
    // Without a debt both the line and the space above it are left out.
    if (m_lots.debtPoints > 0) {
        m_column->addSpacing(kSpace16);
        QLabel *debt = label(u"credit-lots-debt"_s,
                             texts.creditLotsDebt(amountText(m_lots.debtPoints, texts)),
                             body);
        debt->setProperty("tone", u"error"_s);
        m_column->addWidget(debt);
    }
    // The clock is read once, so all entries are judged against the same moment. The expiring-soon
    // notes then stay as they are until the next rebuild.
    const QList<Entry> entries = entriesFor(m_lots, texts, m_clock.wallTime());
    for (qsizetype index = 0; index < entries.size(); ++index) {
        m_column->addSpacing(kSpace16);
        // Names follow the position in the list, not the identity of a lot, so they can shift when
        // the data changes. Lines of one entry share a name: both lines of the first are
        // "credit-lots-entry-0-line".
        const QString name = u"credit-lots-entry-%1"_s.arg(index);
        m_column->addWidget(
            label(name, entries[index].title, theme.textTheme.titleSmall.font(scale)));
        m_column->addSpacing(kSpace8);
        for (const QString &line : entries[index].lines) {
            QLabel *lineLabel = label(name + u"-line"_s, line, body);
            lineLabel->setProperty("tone", u"muted"_s);
            m_column->addWidget(lineLabel);
            m_column->addSpacing(kSpace4);
        }
    }
}
