/*
 * Runs DevelopmentPreparationProgress over tables of input, with no process or event loop behind
 * it. One table checks the label chosen for an organization, the other the messages reported for a
 * single line of output. Each _data slot fills the rows, and the slot it is named after then runs
 * once per row and fetches that row's columns by name.
 */
#include "features/dev_agent/runtime/development_preparation_progress.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestDevelopmentPreparationProgress : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void organizationLabel_data();
    void organizationLabel();
    void lines_data();
    void lines();
};

void TestDevelopmentPreparationProgress::organizationLabel_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");

    QTest::newRow("name") << u"Acme"_s << u"Acme"_s;
    QTest::newRow("padded name") << u"  Acme Labs \t"_s << u"Acme Labs"_s;
    // A name of spaces counts as missing just like an empty one, so both give the fallback org-7.
    QTest::newRow("blank name") << u"   "_s << u"org-7"_s;
    QTest::newRow("empty name") << QString() << u"org-7"_s;
}

void TestDevelopmentPreparationProgress::organizationLabel()
{
    QFETCH(QString, name);
    QFETCH(QString, expected);
    QCOMPARE(DevelopmentPreparationProgress::organizationLabel(name, u"org-7"_s), expected);
}

void TestDevelopmentPreparationProgress::lines_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("reported");

    const QString ask = u"Authorize KESTRIN CLI for Acme in your browser."_s;
    const QString askChinese = u"请在浏览器中为「Acme」授权 KESTRIN CLI。"_s;
    QTest::newRow("code") << u"kestrin-authorize ABCD-1234"_s
                          << QStringList{ask + u" Verification code ABCD-1234."_s,
                                         askChinese + u"验证码 ABCD-1234。"_s};
    // Spaces around the code are dropped before it is checked, so the two spaces in front and the
    // one behind still give ABCD-1234.
    QTest::newRow("padded code") << u"kestrin-authorize  ABCD-1234 "_s
                                 << QStringList{ask + u" Verification code ABCD-1234."_s,
                                                askChinese + u"验证码 ABCD-1234。"_s};
    // The request to authorize is reported even without a usable code. The rows below hold
    // malformed codes, which are left out of the message instead of being shown.
    QTest::newRow("no code") << u"kestrin-authorize "_s << QStringList{ask, askChinese};
    QTest::newRow("lower-case code")
        << u"kestrin-authorize abcd-1234"_s << QStringList{ask, askChinese};
    QTest::newRow("code too long")
        << u"kestrin-authorize ABCD-12345"_s << QStringList{ask, askChinese};
    QTest::newRow("code without dash")
        << u"kestrin-authorize ABCD1234"_s << QStringList{ask, askChinese};
    QTest::newRow("verifying") << u"kestrin-verifying"_s
                               << QStringList{u"Checking the browser authorization…"_s,
                                              u"已收到浏览器授权，正在校验…"_s};
    // The space is part of the prefix. Without it the line is not recognised and nothing is
    // reported.
    QTest::newRow("prefix without space") << u"kestrin-authorizeABCD-1234"_s << QStringList{};
    QTest::newRow("other line") << u"{\"credential\":\"/w/c.mjs\"}"_s << QStringList{};
}

void TestDevelopmentPreparationProgress::lines()
{
    QFETCH(QString, line);
    QFETCH(QStringList, reported);
    QStringList texts;
    // Each report adds its English text and then its Chinese text, so one report gives two entries
    // and an empty list proves the callback did not run.
    const DevelopmentPreparationProgress progress(
        u"Acme"_s,
        [&texts](const QString &english, const QString &chinese) { texts << english << chinese; });
    progress.read(line);
    QCOMPARE(texts, reported);
}

QTEST_APPLESS_MAIN(TestDevelopmentPreparationProgress)
#include "tst_development_preparation_progress.moc"
