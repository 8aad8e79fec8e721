/*
 * Checks the widgets that tell a user which outside recipients get their data, from a single link
 * up to whole sections, and the shipped documents those sections load. The widget tests put a view
 * inside Shown, which supplies strings and theme, then compare the exact text of what they find in
 * it. Changing the strings of the shown window tests that live widgets follow the language. Link
 * clicks go to a recording opener instead of a browser, and cleanup takes that opener out again.
 * The document test reads the JSON directly, without widgets.
 */
#include "core/format_exception.h"
#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "features/consent/consent_texts.h"
#include "features/consent/privacy_policy_link.h"
#include "features/consent/push_sharing_section.h"
#include "features/consent/sharing_disclosure_assets.h"
#include "features/consent/sharing_recipient_disclosure.h"
#include "features/consent/sharing_recipient_entry.h"
#include "features/consent/sso_sharing_section.h"
#include "platform/external_link.h"

#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Data, purpose and protection each have an English and a Chinese value, so one entry can be
// checked in both languages. The angle brackets in the English protection text show whether
// document text is escaped before it goes into a rich-text label.
const Json kRecipient = {{"name", "Model One"},
                         {"service", "Language model"},
                         {"dataEn", "Prompts"},
                         {"dataZh", "提示词"},
                         {"purposeEn", "Answers"},
                         {"purposeZh", "回答"},
                         {"protectionEn", "Encrypted <always>"},
                         {"protectionZh", "加密"},
                         {"websiteUrl", "https://one.example"},
                         {"privacyUrl", "https://one.example/privacy"}};

// view inside the string table and theme, shown.
struct Shown
{
    // The nesting is strings, then theme, then view. The caller builds the view before it sits
    // under either scope, so its texts have to come out right once it is put in place, not only at
    // construction.
    Shown(QWidget *view, const AppStrings &texts) : window(texts)
    {
        auto *theme = new ThemeScope;
        window.setChild(theme);
        theme->setChild(view);
        window.resize(600, 800);
        window.show();
    }

    // Gives the first label of that name, or an empty string if there is none, so a missing label
    // fails the comparison with its expected text instead of crashing on a null pointer. With
    // several entries on show, findChildren is needed to reach the later ones.
    QString text(const QString &name) const
    {
        const auto *label = window.findChild<QLabel *>(name);
        return label ? label->text() : QString();
    }

    // Open to the tests because they call setStrings on it to change the language while the view
    // is shown.
    AppStringsScope window;
};

} // namespace

class TestSharingDisclosure : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this after each test function and each data row. The recording opener holds a
    // reference to a local list, so leaving it installed would let a later click write to a list
    // that is gone.
    void cleanup() { setExternalLinkOpenerForTesting({}); }
    void linksOpenOnlyWebAddresses_data();
    void linksOpenOnlyWebAddresses();
    void linkTexts_data();
    void linkTexts();
    void entryInBothLanguages();
    void disclosureListsEachRecipientThenTheChoices();
    void shippedDisclosuresHaveTheDocumentedShape_data();
    void shippedDisclosuresHaveTheDocumentedShape();
    void sectionsShowTheirDocumentOrTheFailure();
};

void TestSharingDisclosure::linksOpenOnlyWebAddresses_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("opens");

    QTest::newRow("https") << u"https://example.com/privacy"_s << true;
    // QUrl lowers the scheme when it parses, so HTTP and http must be treated alike.
    QTest::newRow("http, upper-case scheme") << u"HTTP://example.com"_s << true;
    QTest::newRow("javascript") << u"javascript:alert(1)"_s << false;
    QTest::newRow("file") << u"file:///etc/passwd"_s << false;
    QTest::newRow("mailto") << u"mailto:a@example.com"_s << false;
    QTest::newRow("custom scheme") << u"vantle://login-callback"_s << false;
    QTest::newRow("relative") << u"/privacy"_s << false;
    // Three slashes leave the host part empty, so a web scheme alone is not enough.
    QTest::newRow("no host") << u"https:///privacy"_s << false;
    QTest::newRow("empty") << QString() << false;
}

void TestSharingDisclosure::linksOpenOnlyWebAddresses()
{
    QFETCH(QString, url);
    QFETCH(bool, opens);
    QList<QUrl> opened;
    // Returning true reports the address as opened, while the list keeps what would have gone to
    // the browser.
    setExternalLinkOpenerForTesting([&opened](const QUrl &address) {
        opened.append(address);
        return true;
    });
    PrivacyPolicyLink link(url);
    link.resize(400, 48);
    link.show();

    // The click lands in the middle of the widget, at about (200, 24) for the 400 by 48 size set
    // above. It is sent for refused addresses too, where the list must stay empty.
    QTest::mouseClick(&link, Qt::LeftButton);

    QCOMPARE(opened.size(), opens ? 1 : 0);
}

void TestSharingDisclosure::linkTexts_data()
{
    QTest::addColumn<bool>("chinese");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("expected");

    // An empty label column stands for no label at all: linkTexts turns it into std::nullopt,
    // which makes the link use the default wording of the current language.
    QTest::newRow("English default")
        << false << QString() << u"Privacy Policy: https://a.example"_s;
    QTest::newRow("Chinese default") << true << QString() << u"隐私政策：https://a.example"_s;
    QTest::newRow("given label") << false << u"Official website"_s
                                 << u"Official website: https://a.example"_s;
}

void TestSharingDisclosure::linkTexts()
{
    QFETCH(bool, chinese);
    QFETCH(QString, label);
    QFETCH(QString, expected);
    auto *link = new PrivacyPolicyLink(u"https://a.example"_s,
                                       label.isEmpty() ? std::nullopt : std::optional(label));
    Shown shown(link, chinese ? AppStrings::chinese() : AppStrings::english());

    // text() is the plain wording, while displayText() carries the markup that underlines the
    // address. The height of 48 is a lower bound, so a taller link still passes.
    QCOMPARE(link->text(), expected);
    QVERIFY(link->minimumSizeHint().height() >= 48);
    QVERIFY(link->displayText().contains(u"<u>https://a.example</u>"_s));
}

void TestSharingDisclosure::entryInBothLanguages()
{
    auto *entry = new SharingRecipientEntry(kRecipient);
    Shown shown(entry, AppStrings::english());

    QCOMPARE(shown.text(u"sharing-recipient-title"_s), u"Model One · Language model"_s);
    QCOMPARE(shown.text(u"sharing-recipient-data"_s), u"<b>Data shared</b>: Prompts"_s);
    QCOMPARE(shown.text(u"sharing-recipient-protection"_s),
             u"<b>Data protection</b>: Encrypted &lt;always&gt;"_s);
    // These pointers are used again after the language change, so the entry must update its links
    // in place. If it rebuilt them, the pointers would dangle.
    auto *website = shown.window.findChild<PrivacyPolicyLink *>(u"sharing-recipient-website"_s);
    auto *privacy = shown.window.findChild<PrivacyPolicyLink *>(u"sharing-recipient-privacy"_s);
    QCOMPARE(website->text(), u"Official website: https://one.example"_s);
    QCOMPARE(privacy->text(), u"Privacy Policy: https://one.example/privacy"_s);

    shown.window.setStrings(AppStrings::chinese());
    QCOMPARE(shown.text(u"sharing-recipient-purpose"_s), u"<b>用途</b>: 回答"_s);
    QCOMPARE(website->text(), u"官网：https://one.example"_s);
    QCOMPARE(privacy->text(), u"隐私政策：https://one.example/privacy"_s);
}

void TestSharingDisclosure::disclosureListsEachRecipientThenTheChoices()
{
    Json second = kRecipient;
    second["name"] = "Model Two";
    auto *disclosure =
        new SharingRecipientDisclosure({{"recipients", Json::array({kRecipient, second})},
                                        {"choicesEn", "Choose freely."},
                                        {"choicesZh", "自由选择。"}});
    Shown shown(disclosure, AppStrings::chinese());

    // The order counts: titles[1] has to be the second recipient of the array. Shown::text would
    // find only the first title.
    const QList<QLabel *> titles = disclosure->findChildren<QLabel *>(u"sharing-recipient-title"_s);
    QCOMPARE(titles.size(), 2);
    QCOMPARE(titles[1]->text(), u"Model Two · Language model"_s);
    QCOMPARE(shown.text(u"sharing-recipient-choices"_s), u"自由选择。"_s);
}

void TestSharingDisclosure::shippedDisclosuresHaveTheDocumentedShape_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("sign-in") << QString::fromUtf16(kSsoSharingAsset);
    QTest::newRow("push notifications") << QString::fromUtf16(kPushSharingAsset);
}

void TestSharingDisclosure::shippedDisclosuresHaveTheDocumentedShape()
{
    QFETCH(QString, path);
    const Json disclosure = loadSharingDisclosureAsset(path);

    // Checked before the loop below, which needs a list of recipients to walk through.
    QVERIFY(disclosure["recipients"].is_array());
    QVERIFY(!disclosure["choicesEn"].get<std::string>().empty());
    QVERIFY(!disclosure["choicesZh"].get<std::string>().empty());
    for (const Json &recipient : disclosure["recipients"]) {
        for (const char *key : {"name",
                                "service",
                                "dataEn",
                                "dataZh",
                                "purposeEn",
                                "purposeZh",
                                "protectionEn",
                                "protectionZh",
                                "websiteUrl",
                                "privacyUrl"}) {
            // contains comes first, so a value is read only when its key is present, and is_string
            // guards the conversion after it. A failure prints the name of the key.
            QVERIFY2(recipient.contains(key) && recipient[key].is_string() &&
                         !recipient[key].get<std::string>().empty(),
                     key);
        }
        // A filled-in address is not enough: it must also pass isOpenableExternalLink, the rule
        // for what may be opened outside the app.
        for (const char *key : {"websiteUrl", "privacyUrl"})
            QVERIFY(isOpenableExternalLink(QUrl(QString::fromStdString(recipient[key]))));
    }
}

void TestSharingDisclosure::sectionsShowTheirDocumentOrTheFailure()
{
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    auto *sso = new SsoSharingSection;
    auto *push = new PushSharingSection;
    // The loader of this section asks for a document that does not exist, so it takes the failure
    // path. The texts are pointers to members of ConsentTexts, which lets the section look them up
    // in whichever language is current.
    auto *missing = new SharingDisclosureSection(
        [] { return loadSharingDisclosureAsset(u":/assets/legal/missing.json"_s); },
        {&ConsentTexts::pushSharingTitle, &ConsentTexts::pushSharingLoadFailed},
        true);
    column->addWidget(sso);
    column->addWidget(push);
    column->addWidget(missing);
    Shown shown(page, AppStrings::english());

    // The test does not wait before these checks, so a section must have its document by the time
    // Shown has been built.
    QVERIFY(sso->hasDisclosure());
    QVERIFY(push->hasDisclosure());
    QCOMPARE(sso->findChild<QLabel *>(u"sharing-section-title"_s)->text(),
             u"Third-party sign-in and authentication"_s);
    QCOMPARE(push->findChild<QLabel *>(u"sharing-section-title"_s)->text(),
             u"Push notification data sharing"_s);
    QVERIFY(!missing->hasDisclosure());
    QCOMPARE(missing->findChild<QLabel *>(u"sharing-section-failure"_s)->text(),
             u"Could not load push information."_s);
    // The loader itself throws; the section above had to turn that into its message.
    QVERIFY_THROWS_EXCEPTION(FormatException,
                             loadSharingDisclosureAsset(u":/assets/legal/missing.json"_s));

    // The failure message must follow the language just as the titles do.
    shown.window.setStrings(AppStrings::chinese());
    QCOMPARE(sso->findChild<QLabel *>(u"sharing-section-title"_s)->text(),
             u"第三方登录与身份认证"_s);
    QCOMPARE(missing->findChild<QLabel *>(u"sharing-section-failure"_s)->text(),
             u"无法加载推送说明。"_s);
}

// Widgets need a QApplication, which this macro creates before it runs the test slots.
QTEST_MAIN(TestSharingDisclosure)
#include "tst_sharing_disclosure.moc"
