/*
 * Shows the integration guide in a real window and checks what a user would see: the layout, the
 * model list, the tabs, the copy button and the recovery from a failed load. Harness sets up the
 * service's answers and builds the window, and open puts the guide on a navigator inside a theme.
 * Loads run in the background, so a test waits on the state's revision and loading flag before it
 * reads any widget. The last test puts the guide inside a document page instead, where the
 * document's answer decides whether it appears.
 */
#include "developer_docs_fixture.h"

#include "core/detached_task.h"
#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "features/developer/developer_doc_detail_page.h"
#include "features/developer/developer_docs_integration_guide.h"
#include "features/developer/developer_docs_integration_guide_state.h"
#include "features/developer/developer_docs_load_state.h"
#include "features/developer/guide/developer_docs_snippet_set.h"
#include "platform/desktop/app_toast.h"
#include "platform/desktop/app_toast_view.h"
#include "platform/navigation/app_navigator.h"

#include "support/button_drive.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

const QString kBullets = QString(24, QChar(0x2022));

Json keys()
{
    return Json::array({{{"id", "k1"},
                         {"status", "active"},
                         {"token_type", "gateway"},
                         {"display_prefix", "pzk-gw1"}}});
}

// The first model has no type and so counts as chat, while the second is an image model. Choosing
// one or the other therefore changes the curl example visibly.
Json gateway()
{
    return {{"data",
             Json::array({{{"id", "gpt-4o-mini"}, {"owned_by", "openai"}},
                          {{"id", "flux"}, {"owned_by", "bfl"}, {"type", "image"}}})}};
}

// The constructor only registers answers and creates no guide. A test can thus replace a route
// between making the harness and calling open, and the first load already sees the change.
struct Harness
{
    explicit Harness(const AppStrings &texts = AppStrings::english()) : window(texts)
    {
        fixture.service.route("GET", "/api/api-keys", FakeResponse::json(keys()));
        fixture.service.route(
            "GET",
            "/api/models",
            FakeResponse::json(Json::array({{{"name", "gpt-4o-mini"}, {"max_tokens", 128000}}})));
        // flux is in this list but not in the catalogue above, so it has no token limit, while
        // gpt-4o-mini gets 128000.
        fixture.service.route("GET", "/api/v1/models", FakeResponse::json(gateway()));
    }

    // The guide is pushed once the theme and navigator are in place above it, and the size is set
    // before the window is shown, so the first layout already has the tested width. The height
    // plays no part in the checks.
    void open(int width)
    {
        auto *theme = new ThemeScope;
        window.setChild(theme);
        navigator = new AppNavigator;
        theme->setChild(navigator);
        guide = new DeveloperDocsIntegrationGuide(fixture.config.apiBaseUrl, *fixture.guide);
        navigator->push(AppRoute::page(guide));
        window.resize(width, 900);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }

    bool settled() const
    {
        // Not loading is also true before the first load has begun, so a revision above 0 is
        // required as well. The result is false when the wait times out, which is why callers wrap
        // it in QVERIFY.
        return QTest::qWaitFor(
            [this] { return guide->state().revision() > 0 && !guide->state().isLoading(); });
    }

    QPushButton *button(const QString &name) const { return guide->findChild<QPushButton *>(name); }

    // Declared before the window and so destroyed after it: the guide in the window uses the
    // fixture's config and guide service and must not outlive them.
    DeveloperDocsFixture fixture;
    AppStringsScope window;
    AppNavigator *navigator = nullptr;
    DeveloperDocsIntegrationGuide *guide = nullptr;
};

} // namespace

class TestDeveloperDocsGuideView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sideBySideFrom900_data();
    void sideBySideFrom900();
    void showsTheModelsAndTheMaskedKey();
    void tabChipsSwitchTheExample_data();
    void tabChipsSwitchTheExample();
    void retryAfterAFailureKeepsTheTab();
    void copyPutsTheExampleOnTheClipboard();
    void noModelsUsesTheFallback();
    void documentPageShowsTheGuideOnlyWhereAsked_data();
    void documentPageShowsTheGuideOnlyWhereAsked();
};

void TestDeveloperDocsGuideView::sideBySideFrom900_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("sideBySide");
    // 899 and 900 sit on either side of the limit, which shows that 900 itself already counts as
    // wide.
    QTest::newRow("899") << 899 << false;
    QTest::newRow("900") << 900 << true;
    QTest::newRow("1200") << 1200 << true;
}

void TestDeveloperDocsGuideView::sideBySideFrom900()
{
    QFETCH(int, width);
    QFETCH(bool, sideBySide);
    Harness harness;
    harness.open(width);
    QVERIFY(harness.settled());
    // The guide must fill the window, or the widths in the rows would not be the widths it decides
    // on.
    QCOMPARE(harness.guide->width(), width);
    QCOMPARE(harness.guide->isSideBySide(), sideBySide);
    auto *selector = harness.guide->findChild<QWidget *>(u"developer-docs-guide-models"_s);
    auto *examples = harness.guide->findChild<QWidget *>(u"developer-docs-guide-examples"_s);
    if (sideBySide) {
        QCOMPARE(selector->width(), DeveloperDocsIntegrationGuide::kSelectorWidth);
        // QRect::right() is the last column inside the rectangle, hence the 1. A selector 300 wide
        // at x 0 has right() 299, so examples at x 320 give 320 - 299 - 1 = 20.
        QCOMPARE(examples->x() - selector->geometry().right() - 1,
                 DeveloperDocsIntegrationGuide::kSplitGap);
    } else {
        QVERIFY(selector->geometry().bottom() < examples->y());
    }
}

void TestDeveloperDocsGuideView::showsTheModelsAndTheMaskedKey()
{
    Harness harness;
    harness.open(1000);
    QVERIFY(harness.settled());
    QCOMPARE(harness.guide->findChild<QLabel *>(u"developer-docs-guide-key"_s)->text(),
             u"pzk-gw1"_s + kBullets);
    QPushButton *first = harness.button(u"developer-docs-guide-model-0"_s);
    QPushButton *second = harness.button(u"developer-docs-guide-model-1"_s);
    QVERIFY(first && second);
    QCOMPARE(first->accessibleDescription(), u"openai \u2022 Chat \u2022 128000 tokens"_s);
    // The token part is left out for a model whose limit is unknown, rather than shown as 0.
    QCOMPARE(second->accessibleDescription(), u"bfl \u2022 Image model"_s);
    QCOMPARE(first->property("guideSelected").toBool(), true);
    QCOMPARE(harness.guide->findChild<QLabel *>(u"developer-docs-guide-model-title"_s)->text(),
             u"gpt-4o-mini"_s);

    QVERIFY(ButtonDrive::drive(second, u"press action"_s));
    // The press may take effect only after events are handled, so the test polls here. Once the
    // second is selected, the first must have lost its mark.
    QTRY_COMPARE(second->property("guideSelected").toBool(), true);
    QCOMPARE(first->property("guideSelected").toBool(), false);
    const QString curl = harness.guide->shownSnippet();
    QVERIFY(curl.contains(u"/api/v1/images/generations"_s));
    // The quote right after the bullets shows that the header ends with the masked key and nothing
    // follows it.
    QVERIFY(curl.contains(u"Bearer pzk-gw1"_s + kBullets + u'"'));
}

void TestDeveloperDocsGuideView::tabChipsSwitchTheExample_data()
{
    QTest::addColumn<QString>("way");
    // Adds one row for each way of operating a button, so a chip that reacts to only some of them
    // fails under the name of the way that didn't work.
    for (const QString &way : ButtonDrive::ways())
        QTest::newRow(qPrintable(way)) << way;
}

void TestDeveloperDocsGuideView::tabChipsSwitchTheExample()
{
    QFETCH(QString, way);
    Harness harness;
    harness.open(1000);
    QVERIFY(harness.settled());
    QPushButton *node = harness.button(u"developer-docs-guide-tab-node"_s);
    QVERIFY(node);
    QVERIFY(ButtonDrive::drive(node, way));
    // The state changes first in this check, then the chips and the text must agree with it: node
    // is checked, curl no longer is, and the Node example is shown.
    QTRY_COMPARE(harness.guide->state().tab(), u"node"_s);
    QVERIFY(node->isChecked());
    QVERIFY(!harness.button(u"developer-docs-guide-tab-curl"_s)->isChecked());
    QVERIFY(harness.guide->shownSnippet().startsWith(u"import OpenAI from \"openai\";"_s));
}

void TestDeveloperDocsGuideView::retryAfterAFailureKeepsTheTab()
{
    Harness harness;
    // The answers are used up in order: the first load succeeds, the reload fails and the retry
    // succeeds. This has to be set before open, which leads to the first request.
    harness.fixture.service.routeSequence("GET",
                                          "/api/v1/models",
                                          {FakeResponse::json(gateway()),
                                           FakeResponse::error(500, u"down"_s, u"down"_s),
                                           FakeResponse::json(gateway())});
    harness.open(1000);
    QVERIFY(harness.settled());
    // Moves both the tab and the model away from their starting values, so that what a new load
    // keeps and what it resets can be told apart.
    harness.button(u"developer-docs-guide-tab-trae"_s)->click();
    harness.button(u"developer-docs-guide-model-1"_s)->click();
    QCOMPARE(harness.guide->state().selected()->name, u"flux"_s);

    // Taken before the reload because the state is not loading at this moment. Waiting for that
    // flag alone could succeed before the reload had even started.
    const quint64 before = harness.guide->state().revision();
    runDetached(harness.guide->state().reload(), u"test reload"_s);
    QTRY_VERIFY(harness.guide->state().revision() > before && !harness.guide->state().isLoading());
    QPushButton *retry = harness.button(u"developer-docs-guide-retry"_s);
    QTRY_VERIFY(retry->isVisible());
    // Only the button: the failure's text is not shown.
    QVERIFY(!harness.guide->findChild<QWidget *>(u"developer-docs-guide-content"_s)->isVisible());

    QVERIFY(ButtonDrive::drive(retry, u"press action"_s));
    QTRY_VERIFY(
        harness.guide->findChild<QWidget *>(u"developer-docs-guide-content"_s)->isVisible());
    // A fresh load selects the first model again, so flux is not kept, but the chosen tab is.
    QCOMPARE(harness.guide->state().selected()->name, u"gpt-4o-mini"_s);
    QCOMPARE(harness.guide->state().tab(), u"trae"_s);
    QVERIFY(harness.guide->shownSnippet().startsWith(u"trae_config.yaml\n"_s));
}

void TestDeveloperDocsGuideView::copyPutsTheExampleOnTheClipboard()
{
    Harness harness;
    harness.open(1000);
    QVERIFY(harness.settled());
    // Emptied first so that text left from before can't satisfy the comparison below.
    QGuiApplication::clipboard()->clear();
    auto *copy = harness.guide->findChild<QToolButton *>(u"developer-docs-guide-copy"_s);
    QVERIFY(ButtonDrive::drive(copy, u"press action"_s));
    // Built from the same key, address and selected model as the guide uses. No tab was chosen, so
    // the curl text is the one expected on the clipboard.
    const DeveloperDocsSnippetSet expected =
        buildDeveloperDocsSnippets(u"pzk-gw1"_s + kBullets,
                                   harness.fixture.config.apiBaseUrl.toString(),
                                   harness.guide->state().selected());
    QTRY_COMPARE(QGuiApplication::clipboard()->text(), expected.curl);
    QVERIFY(AppToast::current());
    QCOMPARE(AppToast::current()->message(), u"Copied"_s);
}

void TestDeveloperDocsGuideView::noModelsUsesTheFallback()
{
    Harness harness(AppStrings::chinese());
    harness.fixture.service.route("GET", "/api/api-keys", FakeResponse::json(Json::array()));
    // An object without "data" counts as an empty list, not as a failure. The catalogue still
    // answers with gpt-4o-mini, yet no model is shown, because the catalogue alone adds none.
    harness.fixture.service.route("GET", "/api/v1/models", FakeResponse::json(Json::object()));
    harness.open(700);
    QVERIFY(harness.settled());
    QVERIFY(harness.guide->findChild<QLabel *>(u"developer-docs-guide-no-models"_s)->isVisible());
    QCOMPARE(harness.guide->findChild<QLabel *>(u"developer-docs-guide-no-models"_s)->text(),
             u"\u672a\u627e\u5230\u6a21\u578b"_s);
    QVERIFY(
        !harness.guide->findChild<QLabel *>(u"developer-docs-guide-model-title"_s)->isVisible());
    const QString curl = harness.guide->shownSnippet();
    QVERIFY(curl.contains(u"/api/v1/chat/completions"_s));
    QVERIFY(curl.contains(u"\"model\":\"your-model-id\""_s));
    // With no key to mask, the placeholder stands in the header without bullets, as the quote
    // right after it shows.
    QVERIFY(curl.contains(u"Bearer pzk-your-api-key\""_s));
}

void TestDeveloperDocsGuideView::documentPageShowsTheGuideOnlyWhereAsked_data()
{
    QTest::addColumn<QString>("special");
    QTest::addColumn<bool>("shown");
    QTest::newRow("guide page") << u"api-key-integration-guide"_s << true;
    QTest::newRow("other page") << QString() << false;
}

void TestDeveloperDocsGuideView::documentPageShowsTheGuideOnlyWhereAsked()
{
    QFETCH(QString, special);
    QFETCH(bool, shown);
    Harness harness;
    // The value of specialSection in this answer is the only thing that differs between the two
    // rows, so it alone decides whether the page gets a guide.
    harness.fixture.service.route(
        "GET",
        "/api/docs/mobile",
        FakeResponse::json({{"page", {{"title", "Guide"}, {"body", "Body\n"}}},
                            {"specialSection", special.toStdString()}}));
    auto *theme = new ThemeScope;
    harness.window.setChild(theme);
    auto *navigator = new AppNavigator;
    theme->setChild(navigator);
    DeveloperDocDetailPage::Context context{
        harness.fixture.config.apiBaseUrl, harness.fixture.docs.get(), harness.fixture.guide.get()};
    auto *page = new DeveloperDocDetailPage(
        context, {u"Guide"_s, u"en"_s, u"api-key/integration-guide"_s, {}, true});
    navigator->push(AppRoute::page(page));
    harness.window.resize(1300, 800);
    harness.window.show();
    // The page and its guide load separately. The page must finish first, since only its answer
    // tells whether there is a guide to wait for.
    QTRY_VERIFY(page->state().revision() > 0 && !page->state().isLoading());
    QCOMPARE(page->guide() != nullptr, shown);
    // A page without a guide is done here, as everything below uses the pointer.
    if (!shown)
        return;
    QTRY_VERIFY(page->guide()->state().revision() > 0);
    QVERIFY(page->guide()->isVisible());
    // The window is 1300 wide so that the guide still has at least 900 left inside the page and
    // lays itself out side by side.
    QVERIFY(page->guide()->isSideBySide());
    // A reload of the document keeps the guide and its state.
    DeveloperDocsIntegrationGuide *guide = page->guide();
    const quint64 revision = page->state().revision();
    runDetached(page->reload(), u"test reload"_s);
    QTRY_VERIFY(page->state().revision() > revision && !page->state().isLoading());
    // The same pointer means the widget was kept and not built anew, so its tab, model and loaded
    // data live on.
    QCOMPARE(page->guide(), guide);
    QVERIFY(guide->isVisible());
}

// Widgets and the clipboard need a full GUI application, so this test can't use the guiless main
// of the other two.
QTEST_MAIN(TestDeveloperDocsGuideView)
#include "tst_developer_docs_guide_view.moc"
