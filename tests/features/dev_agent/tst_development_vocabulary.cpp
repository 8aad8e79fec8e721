#include "core/task_owner.h"
#include "features/dev_agent/dev_agent_texts.h"
#include "features/dev_agent/engine/development_access.h"
#include "features/dev_agent/engine/development_activity_kind.h"
#include "features/dev_agent/engine/development_attachment_kind.h"
#include "features/dev_agent/engine/development_exception.h"
#include "features/dev_agent/engine/development_run_cancellation.h"
#include "features/dev_agent/engine/development_run_interrupted.h"

#include <QTest>

#include <optional>

using namespace Qt::StringLiterals;

class TestDevelopmentVocabulary : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void messageChoosesLanguageAndAppendsDetails_data();
    void messageChoosesLanguageAndAppendsDetails();
    void toStringIsEnglishWithDetails();
    void exceptionFromTableKeepsBothLanguages();
    void cancelTwiceThenCheckThrowsEachTime();
    void ownerEndCancelsRun();
    void cancelledOwnerCancelsAtOnce();
    void enumerationNames_data();
    void enumerationNames();
    void accessOrderIsFixed();
};

void TestDevelopmentVocabulary::messageChoosesLanguageAndAppendsDetails_data()
{
    QTest::addColumn<QString>("details");
    QTest::addColumn<bool>("chinese");
    QTest::addColumn<QString>("expected");
    QTest::newRow("english") << QString() << false << u"Failed"_s;
    QTest::newRow("chinese") << QString() << true << u"CN"_s;
    QTest::newRow("english with details") << u"x"_s << false << u"Failed\nx"_s;
    QTest::newRow("chinese with details") << u"x"_s << true << u"CN\nx"_s;
}

void TestDevelopmentVocabulary::messageChoosesLanguageAndAppendsDetails()
{
    QFETCH(QString, details);
    QFETCH(bool, chinese);
    QFETCH(QString, expected);
    const DevelopmentException error(u"Failed"_s, u"CN"_s, details);
    QCOMPARE(error.message(chinese), expected);
}

void TestDevelopmentVocabulary::toStringIsEnglishWithDetails()
{
    QCOMPARE(DevelopmentException(u"Failed"_s, u"CN"_s).toString(), u"Failed"_s);
    const DevelopmentException detailed(u"Failed"_s, u"CN"_s, u"stderr text"_s);
    QCOMPARE(detailed.toString(), u"Failed\nstderr text"_s);
    QCOMPARE(QString::fromUtf8(detailed.what()), u"Failed\nstderr text"_s);
}

void TestDevelopmentVocabulary::exceptionFromTableKeepsBothLanguages()
{
    const DevelopmentException error(&DevAgentTexts::attachmentCountLimit);
    QCOMPARE(error.english(), u"Attach up to 10 items."_s);
    QCOMPARE(error.chinese(), DevAgentTexts(AppStrings::chinese()).attachmentCountLimit());
    QVERIFY(error.chinese() != error.english());
    QCOMPARE(error.message(true), error.chinese());
    QVERIFY(error.details().isEmpty());
}

void TestDevelopmentVocabulary::cancelTwiceThenCheckThrowsEachTime()
{
    DevelopmentRunCancellation cancellation;
    QVERIFY(!cancellation.isCancelled());
    cancellation.check();
    int cancelledSignals = 0;
    connect(cancellation.token().get(), &CancelToken::cancelled, this, [&cancelledSignals] {
        ++cancelledSignals;
    });
    cancellation.cancel();
    cancellation.cancel();
    QCOMPARE(cancelledSignals, 1);
    const DevelopmentRunInterrupted *first = nullptr;
    for (int i = 0; i < 2; ++i) {
        const DevelopmentRunInterrupted *caught = nullptr;
        try {
            cancellation.check();
        } catch (const DevelopmentRunInterrupted &interrupted) {
            caught = &interrupted;
        }
        QVERIFY(caught);
        if (first)
            QCOMPARE(caught, first);
        first = caught;
    }
    QVERIFY(cancellation.isCancelled());
}

void TestDevelopmentVocabulary::ownerEndCancelsRun()
{
    auto owner = std::make_unique<TaskOwner>();
    DevelopmentRunCancellation cancellation(owner->token());
    QVERIFY(!cancellation.isCancelled());
    owner.reset();
    QVERIFY(cancellation.isCancelled());
}

void TestDevelopmentVocabulary::cancelledOwnerCancelsAtOnce()
{
    const std::shared_ptr<CancelToken> owner = CancelToken::create();
    owner->cancel();
    const DevelopmentRunCancellation cancellation(owner);
    QVERIFY(cancellation.isCancelled());
}

void TestDevelopmentVocabulary::enumerationNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("parsedBack");
    const auto access = [](DevelopmentAccess value) {
        return QList<QString>{
            developmentAccessName(value),
            toString(value),
            developmentAccessName(*developmentAccessFromName(developmentAccessName(value)))};
    };
    const QList<QString> readOnly = access(DevelopmentAccess::readOnly);
    QTest::newRow("access") << readOnly[0] << readOnly[1] << readOnly[2];
    const DevelopmentActivityKind fileAdded = DevelopmentActivityKind::fileAdded;
    QTest::newRow("activity") << developmentActivityKindName(fileAdded) << toString(fileAdded)
                              << developmentActivityKindName(
                                     *developmentActivityKindFromName(u"fileAdded"));
    const DevelopmentAttachmentKind folder = DevelopmentAttachmentKind::folder;
    QTest::newRow("attachment") << developmentAttachmentKindName(folder) << toString(folder)
                                << developmentAttachmentKindName(
                                       *developmentAttachmentKindFromName(u"folder"));
}

void TestDevelopmentVocabulary::enumerationNames()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QString, parsedBack);
    QVERIFY(text.endsWith(u'.' + name));
    QCOMPARE(parsedBack, name);
    static const QStringList kExpected{u"DevelopmentAccess.readOnly"_s,
                                       u"DevelopmentActivityKind.fileAdded"_s,
                                       u"DevelopmentAttachmentKind.folder"_s};
    QVERIFY2(kExpected.contains(text), qPrintable(text));
}

void TestDevelopmentVocabulary::accessOrderIsFixed()
{
    QCOMPARE(static_cast<int>(DevelopmentAccess::workspaceWrite), 0);
    QCOMPARE(static_cast<int>(DevelopmentAccess::readOnly), 1);
    QCOMPARE(static_cast<int>(DevelopmentAccess::fullAccess), 2);
    QVERIFY(!developmentAccessFromName(u"DevelopmentAccess.readOnly"));
    QCOMPARE(developmentActivityKindName(DevelopmentActivityKind::diagnostic), u"diagnostic"_s);
    QVERIFY(developmentAttachmentKindFromName(u"image") == DevelopmentAttachmentKind::image);
}

QTEST_GUILESS_MAIN(TestDevelopmentVocabulary)
#include "tst_development_vocabulary.moc"
