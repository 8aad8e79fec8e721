/*
 * Compares the text accessors of the application's areas with the tables those texts are written
 * in. Each table is included as rows of macro calls, and the macros defined here turn a plain row
 * into two comparisons, English and Chinese, plus one step of a counter. A block per area names
 * the accessor class Area and starts its own count, the two names the macro body relies on, then
 * adds that count to a running total. The closing checks guard against tables that compare
 * nothing.
 */
#include "features/account/account_texts.h"
#include "features/appearance/appearance_texts.h"
#include "features/auth/auth_texts.h"
#include "features/billing/texts/billing_texts.h"
#include "features/chat/chat_texts.h"
#include "features/consent/consent_texts.h"
#include "features/dev_agent/dev_agent_texts.h"
#include "features/developer/developer_texts.h"
#include "features/image/image_texts.h"
#include "features/legal/legal_texts.h"
#include "features/marketplace/texts/marketplace_texts.h"
#include "features/permissions/permissions_texts.h"
#include "features/reporting/reporting_texts.h"
#include "features/studio/texts/studio_texts.h"
#include "features/video/video_texts.h"
#include "platform/platform_texts.h"
#include "shell/shell_texts.h"

#include <QTest>

// Every area's table, read back through the area's accessor in both languages.
class TestAreaTextTables : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // One slot covers all the areas, and a failed QCOMPARE returns from it, so the first wrong row
    // hides the results of the rows and areas after it.
    void plainRowsReadBackThroughTheirAccessor();
};

// clang-format off
#define KESTRIN_AREA_TEXT(name, englishText, chineseText)                                          \
    QCOMPARE(Area(AppStrings::english()).name(), QStringLiteral(englishText));                     \
    QCOMPARE(Area(AppStrings::chinese()).name(), QStringLiteral(chineseText));                     \
    ++count;
// Expands to nothing, so rows whose text takes values are neither compared nor counted. It still
// has to be defined, or such a row in an included table would not compile.
#define KESTRIN_AREA_TEXT_WITH_VALUES(name, englishText, chineseText)
// clang-format on

void TestAreaTextTables::plainRowsReadBackThroughTheirAccessor()
{
    // Sums the counts of the blocks below. Each block is a scope of its own, which lets Area and
    // count be declared again for the next table.
    int total = 0;
    {
        using Area = PlatformTexts;
        // Has to be called count and be declared before the include, because the expanded rows
        // increment it by that name.
        int count = 0;
#include "platform/platform_texts.inc"
        // Without this, a table with no plain rows would pass without a single comparison.
        QVERIFY(count > 0);
        total += count;
    }
    {
        using Area = PermissionsTexts;
        int count = 0;
#include "features/permissions/permissions_texts.inc"
        QVERIFY(count > 0);
        total += count;
    }
    {
        using Area = AccountTexts;
        int count = 0;
#include "features/account/account_texts.inc"
        QVERIFY(count > 0);
        total += count;
    }
    {
        using Area = AppearanceTexts;
        int count = 0;
#include "features/appearance/appearance_texts.inc"
        QVERIFY(count > 0);
        total += count;
    }
    {
        using Area = AuthTexts;
        int count = 0;
#include "features/auth/auth_texts.inc"
        QVERIFY(count > 0);
        total += count;
    }
    {
        using Area = ChatTexts;
        int count = 0;
#include "features/chat/chat_texts.inc"
        QVERIFY(count > 0);
        total += count;
    }
    {
        using Area = ConsentTexts;
        int count = 0;
#include "features/consent/consent_texts.inc"
        QVERIFY(count > 0);
        total += count;
    }
    {
        using Area = LegalTexts;
        int count = 0;
#include "features/legal/legal_texts.inc"
        QVERIFY(count > 0);
        total += count;
    }
    {
        using Area = ReportingTexts;
        int count = 0;
#include "features/reporting/reporting_texts.inc"
        QVERIFY(count > 0);
        total += count;
    }
    {
        using Area = ShellTexts;
        int count = 0;
#include "shell/shell_texts.inc"
        QVERIFY(count > 0);
        total += count;
    }
    {
        using Area = ImageTexts;
        int count = 0;
#include "features/image/image_texts.inc"
        QVERIFY(count > 0);
        total += count;
    }
    {
        using Area = VideoTexts;
        int count = 0;
#include "features/video/video_texts.inc"
        QVERIFY(count > 0);
        total += count;
    }
    {
        using Area = StudioTexts;
        int count = 0;
#include "features/studio/texts/studio_texts.inc"
        QVERIFY(count > 0);
        total += count;
    }
    {
        using Area = MarketplaceTexts;
        int count = 0;
#include "features/marketplace/texts/marketplace_texts.inc"
        QVERIFY(count > 0);
        total += count;
    }
    {
        using Area = DevAgentTexts;
        int count = 0;
#include "features/dev_agent/dev_agent_texts.inc"
        QVERIFY(count > 0);
        total += count;
    }
    {
        using Area = DeveloperTexts;
        int count = 0;
#include "features/developer/developer_texts.inc"
        QVERIFY(count > 0);
        total += count;
    }
    {
        using Area = BillingTexts;
        int count = 0;
#include "features/billing/texts/billing_texts.inc"
        QVERIFY(count > 0);
        total += count;
    }
    // A lower bound rather than an exact number, so adding a text does not break the test, while
    // losing a large part of the tables does.
    QVERIFY(total > 100);
    // The expected string is spelled out here instead of coming from the table. The rows above
    // take both sides from one source, so they alone would not notice a wrong text in it.
    QCOMPARE(ImageTexts(AppStrings::chinese()).generateImagesLabel(), u"生成图片");
}

#undef KESTRIN_AREA_TEXT
#undef KESTRIN_AREA_TEXT_WITH_VALUES

QTEST_MAIN(TestAreaTextTables)
#include "tst_area_text_tables.moc"
