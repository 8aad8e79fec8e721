/*
 * Checks how CreditLotsCard turns credit lots into text. Most tests call its static functions
 * directly, from source labels, amounts and expiry dates up to entriesFor, which joins those
 * pieces into headings with detail lines. The last test builds the widget itself and reads its
 * labels by object name. Time comes from kNow, passed as an argument or through a ManualClock, so
 * the outcome doesn't depend on the day of the run.
 */
#include "features/billing/credit_lots_card.h"
#include "features/billing/texts/billing_texts.h"

#include "core/strings/app_strings.h"
#include "core/strings/app_strings_scope.h"

#include "support/manual_clock.h"

#include <QLabel>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const QDateTime kNow(QDate(2026, 6, 1), QTime(12, 0), Qt::UTC);

// Formats the expected date in US English after converting to local time. The conversion matters
// because a UTC moment can fall on a neighbouring day in the zone of the machine running the test.
QString longDate(const QDateTime &moment)
{
    return QLocale(QLocale::English, QLocale::UnitedStates)
        .toString(moment.toLocalTime().date(), QLocale::LongFormat);
}

} // namespace

class TestCreditLotsCard : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sourceLabels_data();
    void sourceLabels();
    void amounts_data();
    void amounts();
    void expiringSoon_data();
    void expiringSoon();
    void entries();
    void order();
    void card();
};

void TestCreditLotsCard::sourceLabels_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("english");
    QTest::addColumn<QString>("chinese");
    QTest::newRow("pack") << u"pack_purchase"_s << u"Top-up"_s << u"充值"_s;
    QTest::newRow("admin grant") << u"admin_grant"_s << u"Platform grant"_s << u"平台赠送"_s;
    QTest::newRow("grant") << u"grant"_s << u"Platform grant"_s << u"平台赠送"_s;
    QTest::newRow("reward") << u"reward"_s << u"Reward"_s << u"奖励"_s;
    // A key without a label comes back unchanged in both languages, so a new source still shows
    // something.
    QTest::newRow("unknown") << u"promo_2027"_s << u"promo_2027"_s << u"promo_2027"_s;
    // Matching is case-sensitive. The Chinese column proves it: Reward stays Reward, while reward
    // becomes 奖励.
    QTest::newRow("other case") << u"Reward"_s << u"Reward"_s << u"Reward"_s;
}

void TestCreditLotsCard::sourceLabels()
{
    QFETCH(QString, key);
    QFETCH(QString, english);
    QFETCH(QString, chinese);
    QCOMPARE(CreditLotsCard::sourceLabel(key, BillingTexts(AppStrings::english())), english);
    QCOMPARE(CreditLotsCard::sourceLabel(key, BillingTexts(AppStrings::chinese())), chinese);
}

void TestCreditLotsCard::amounts_data()
{
    QTest::addColumn<double>("points");
    QTest::addColumn<QString>("english");
    QTest::addColumn<QString>("chinese");
    QTest::newRow("grouped") << 12345.4 << u"12,345 credits"_s << u"12,345 积分"_s;
    // Amounts are rounded to whole credits with halves going up, so 2.5 gives 3, where rounding to
    // even would give 2. By the same rule 0.4 shows as 0 credits.
    QTest::newRow("half rounds up") << 2.5 << u"3 credits"_s << u"3 积分"_s;
    QTest::newRow("below one") << 0.4 << u"0 credits"_s << u"0 积分"_s;
    QTest::newRow("millions") << 1234567.0 << u"1,234,567 credits"_s << u"1,234,567 积分"_s;
}

void TestCreditLotsCard::amounts()
{
    QFETCH(double, points);
    QFETCH(QString, english);
    QFETCH(QString, chinese);
    QCOMPARE(CreditLotsCard::amountText(points, BillingTexts(AppStrings::english())), english);
    QCOMPARE(CreditLotsCard::amountText(points, BillingTexts(AppStrings::chinese())), chinese);
}

void TestCreditLotsCard::expiringSoon_data()
{
    QTest::addColumn<qint64>("inMs");
    QTest::addColumn<bool>("soon");
    // The limit is inclusive: a lot expiring in exactly kExpiringSoonMs is marked, one expiring a
    // second later is not. There is no lower limit, so a moment one day in the past is marked as
    // well.
    QTest::newRow("exactly seven days") << CreditLotsCard::kExpiringSoonMs << true;
    QTest::newRow("seven days and a second") << CreditLotsCard::kExpiringSoonMs + 1000 << false;
    QTest::newRow("tomorrow") << qint64(86'400'000) << true;
    QTest::newRow("already past") << qint64(-86'400'000) << true;
}

void TestCreditLotsCard::expiringSoon()
{
    QFETCH(qint64, inMs);
    QFETCH(bool, soon);
    const BillingTexts texts(AppStrings::english());
    const QDateTime moment = kNow.addMSecs(inMs);
    const QString expected =
        u"Valid until "_s + longDate(moment) + (soon ? u" · Expiring soon"_s : QString());
    QCOMPARE(CreditLotsCard::expiryText(moment, texts, kNow), expected);
    // A missing date means the credits never expire, whatever the current time is.
    QCOMPARE(CreditLotsCard::expiryText(std::nullopt, texts, kNow), u"Never expires"_s);
}

void TestCreditLotsCard::entries()
{
    const BillingTexts texts(AppStrings::english());
    // Sixty days lies well beyond the seven-day limit, so the expected texts carry no
    // expiring-soon suffix.
    const QDateTime far = kNow.addDays(60);
    CreditLots lots;
    lots.grants = {{.kind = u"signup_bonus"_s, .remainingPoints = 500, .expiresAt = far}};
    // The first lot splits its 1100 credits into 1000 paid and 100 bonus, and each part gets its
    // own line with its own expiry: none for paid, far for bonus. The second lot has nothing left
    // and sets no parts, so it keeps its heading but has no lines.
    lots.lots = {
        {.source = u"pack_purchase"_s,
         .remainingPoints = 1100,
         .remainingPaidPoints = 1000,
         .remainingBonusPoints = 100,
         .expiresAt = std::nullopt,
         .bonusExpiresAt = far},
        {.source = u"partner_topup"_s, .remainingPoints = 0},
    };
    const QList<CreditLotsCard::Entry> entries = CreditLotsCard::entriesFor(lots, texts, kNow);
    const QString farText = u"Valid until "_s + longDate(far);
    // Order counts in this comparison: grants come first, then lots in the order given.
    QCOMPARE(entries,
             (QList<CreditLotsCard::Entry>{
                 {u"Signup bonus · 500 credits"_s, {farText}},
                 {u"Top-up · 1,100 credits"_s,
                  {u"Paid 1,000 credits · Never expires"_s, u"Bonus 100 credits · "_s + farText}},
                 {u"Partner top-up · 0 credits"_s, {}},
             }));
}

void TestCreditLotsCard::order()
{
    const BillingTexts english(AppStrings::english());
    // The flag decides which kind is named first: false puts paid credits ahead, true puts top-up
    // bonus credits ahead.
    QCOMPARE(CreditLotsCard::orderText(false, english),
             u"Paid credits are used before top-up bonus credits; within each kind, the soonest "
             "expiry goes first. Paid and bonus credits expire separately."_s);
    QVERIFY(CreditLotsCard::orderText(true, english)
                .startsWith(u"Top-up bonus credits are used before paid credits;"_s));
    QVERIFY(CreditLotsCard::orderText(true, BillingTexts(AppStrings::chinese()))
                .startsWith(u"充值赠送积分先于付费积分使用，"_s));
}

void TestCreditLotsCard::card()
{
    ManualClock clock(kNow);
    AppStringsScope scope(AppStrings::chinese());
    CreditLots lots;
    // A debt below half a credit rounds to 0 in the text, yet the line must still appear because
    // the debt is above zero.
    lots.debtPoints = 0.4;
    lots.lots = {{.source = u"reward"_s, .remainingPoints = 10, .remainingPaidPoints = 10}};
    auto *card = new CreditLotsCard(lots, clock);
    scope.setChild(card);
    scope.show();
    QCOMPARE(card->findChild<QLabel *>(u"credit-lots-title"_s)->text(), u"积分批次"_s);
    QCOMPARE(card->findChild<QLabel *>(u"credit-lots-debt"_s)->text(),
             u"账户欠款 0 积分，下次充值将先抵扣欠款。"_s);
    QCOMPARE(card->findChild<QLabel *>(u"credit-lots-entry-0"_s)->text(), u"奖励 · 10 积分"_s);
    // Only the paid part is set, so the entry has a paid line, and without an expiry date it reads
    // as never expiring.
    QCOMPARE(card->findChild<QLabel *>(u"credit-lots-entry-0-line"_s)->text(),
             u"付费 10 积分 · 不过期"_s);

    lots.debtPoints = 0;
    CreditLotsCard noDebt(lots, clock);
    // With a debt of exactly zero the label isn't created at all, so findChild returns null. The
    // card needn't be shown for this check.
    QVERIFY(!noDebt.findChild<QLabel *>(u"credit-lots-debt"_s));
}

QTEST_MAIN(TestCreditLotsCard)
#include "tst_credit_lots_card.moc"
