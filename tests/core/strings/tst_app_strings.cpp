/*
 * Guards the two fixed text tables of the interface, English and Chinese, and the choice between
 * them by locale. One test walks all texts by their enum number to find gaps, another compares
 * chosen texts letter by letter, and the rest check which table a locale gets. Tables are compared
 * by address, because the accessors are expected to hand out the same two objects on each call.
 */
#include "core/strings/app_strings.h"

#include <QLocale>
#include <QSet>
#include <QTest>

using Text = AppStrings::Text;

class TestAppStrings : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void tablesHoldEveryTextInBothLanguages();
    void textsAreExact_data();
    void textsAreExact();
    void forLocale_data();
    void forLocale();
    void onlyTheChineseTableIsChinese();
};

void TestAppStrings::tablesHoldEveryTextInBothLanguages()
{
    // The count is fixed here on purpose of the loop below: whoever adds or removes a text has to
    // change this number as well.
    QCOMPARE(AppStrings::kTextCount, 101);
    QSet<QString> names;
    for (int i = 0; i < AppStrings::kTextCount; ++i) {
        // Relies on the enum values running from 0 to kTextCount - 1 without gaps.
        const auto text = static_cast<Text>(i);
        const QString name = AppStrings::textName(text);
        QVERIFY2(!AppStrings::english().text(text).isEmpty(), qPrintable(name));
        QVERIFY2(!AppStrings::chinese().text(text).isEmpty(), qPrintable(name));
        // A text that reads the same in both languages fails here, so an entry copied into the
        // other table without translation is noticed.
        QVERIFY2(AppStrings::english().text(text) != AppStrings::chinese().text(text),
                 qPrintable(name));
        names.insert(name);
    }
    // The set drops repeats, so the sizes agree only if each text has a name of its own.
    QCOMPARE(names.size(), AppStrings::kTextCount);
    QCOMPARE(AppStrings::textName(Text::createChatLabel), u"createChatLabel");
    QCOMPARE(AppStrings::textName(Text::nothingToRedeemMessage), u"nothingToRedeemMessage");
}

void TestAppStrings::textsAreExact_data()
{
    QTest::addColumn<QString>("english");
    QTest::addColumn<QString>("chinese");
    QTest::addColumn<QString>("englishExpected");
    QTest::addColumn<QString>("chineseExpected");

    const AppStrings &en = AppStrings::english();
    const AppStrings &zh = AppStrings::chinese();
    // The actual texts come in already fetched through their accessors, which ties each accessor
    // to its literal. A row that mixed up two accessors or tables would show the wrong text.
    const auto row = [](const char *name,
                        const QString &english,
                        const QString &chinese,
                        const char16_t *englishExpected,
                        const char16_t *chineseExpected) {
        // fromUtf16 without a length reads up to the terminating zero, which a u"" literal has.
        QTest::newRow(name) << english << chinese << QString::fromUtf16(englishExpected)
                            << QString::fromUtf16(chineseExpected);
    };
    // Three full stops, spaces around Latin words and numbers, and final punctuation.
    row("loggingInLabel",
        en.loggingInLabel(),
        zh.loggingInLabel(),
        u"Logging in...",
        u"正在登录...");
    row("loginSubtitle",
        en.loginSubtitle(),
        zh.loginSubtitle(),
        u"Secure native Kestrin workspace access.",
        u"安全进入原生 Kestrin 工作区。");
    row("passwordTooShortMessage",
        en.passwordTooShortMessage(),
        zh.passwordTooShortMessage(),
        u"Enter at least 8 characters.",
        u"请输入至少 8 个字符。");
    row("chatEmptyGreeting",
        en.chatEmptyGreeting(),
        zh.chatEmptyGreeting(),
        u"How can I help you?",
        u"有什么可以帮您的？");
    row("modelLabel", en.modelLabel(), zh.modelLabel(), u"Model", u"模型");
    row("storageTitle", en.storageTitle(), zh.storageTitle(), u"Storage", u"存储中心");
    row("themeSystemLabel", en.themeSystemLabel(), zh.themeSystemLabel(), u"System", u"跟随系统");
    row("creditsUnit", en.creditsUnit(), zh.creditsUnit(), u"credits", u"积分");
    row("nothingToRedeemMessage",
        en.nothingToRedeemMessage(),
        zh.nothingToRedeemMessage(),
        u"No available referral credits to redeem.",
        u"暂无可兑换的推荐积分。");
}

void TestAppStrings::textsAreExact()
{
    QFETCH(QString, english);
    QFETCH(QString, chinese);
    QFETCH(QString, englishExpected);
    QFETCH(QString, chineseExpected);
    QCOMPARE(english, englishExpected);
    QCOMPARE(chinese, chineseExpected);
}

void TestAppStrings::forLocale_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<bool>("chinese");
    QTest::newRow("zh") << u"zh"_qs << true;
    QTest::newRow("zh-CN") << u"zh-CN"_qs << true;
    QTest::newRow("zh-TW") << u"zh-TW"_qs << true;
    // Script and region do not matter: traditional Chinese gets the same table as zh-CN. The next
    // row has an underscore as separator, which QLocale accepts as well.
    QTest::newRow("zh-Hant-TW") << u"zh-Hant-TW"_qs << true;
    QTest::newRow("zh_HK") << u"zh_HK"_qs << true;
    QTest::newRow("en") << u"en"_qs << false;
    QTest::newRow("en-GB") << u"en-GB"_qs << false;
    QTest::newRow("fr") << u"fr"_qs << false;
    // Languages other than Chinese fall back to English, Japanese included, and so does the C
    // locale.
    QTest::newRow("ja") << u"ja"_qs << false;
    QTest::newRow("C") << u"C"_qs << false;
}

void TestAppStrings::forLocale()
{
    QFETCH(QString, locale);
    QFETCH(bool, chinese);
    const AppStrings &table = AppStrings::forLocale(QLocale(locale));
    // Compares addresses, not contents: forLocale must return one of the two shared tables and not
    // an equal copy.
    QCOMPARE(&table, chinese ? &AppStrings::chinese() : &AppStrings::english());
    QCOMPARE(table.isChinese(), chinese);
}

void TestAppStrings::onlyTheChineseTableIsChinese()
{
    QVERIFY(AppStrings::chinese().isChinese());
    QVERIFY(!AppStrings::english().isChinese());
    QCOMPARE(&AppStrings::chinese(), &AppStrings::forLocale(QLocale(u"zh-CN"_qs)));
    // The chat page's check of the language by one of its texts agrees with the identity test.
    QCOMPARE(AppStrings::chinese().modelLabel() == u"模型", AppStrings::chinese().isChinese());
    // The English label is "Model", so both sides are false here, while for the Chinese table both
    // are true. Rewording the Chinese modelLabel would break a check that relies on this text.
    QCOMPARE(AppStrings::english().modelLabel() == u"模型", AppStrings::english().isChinese());
}

QTEST_GUILESS_MAIN(TestAppStrings)
#include "tst_app_strings.moc"
