/*
 * Drives the image library of a workspace asset through real widgets and checks what reaches the
 * draft. Most tests put a single asset card in a CardFrame and share the workspace state of a
 * fixture that is rebuilt for each run. A test starts the fixture, builds the frame, acts through
 * a button or the library's change callback, then reads the asset's details back from the draft.
 * The last test sets up its own session and opens the full workspace page on a project from the
 * service fixtures. Uploads finish asynchronously, so their results are polled.
 */
#include "tavvi_test_support.h"
#include "tavvi_workspace_fixture.h"

#include "features/studio/shared/tavvi/tavvi_asset_details.h"
#include "features/studio/shared/tavvi/tavvi_document.h"
#include "features/studio/tavvi/tavvi_asset_card.h"
#include "features/studio/tavvi/tavvi_desktop_section.h"
#include "features/studio/tavvi/tavvi_library.h"
#include "features/studio/tavvi/tavvi_library_card.h"
#include "features/studio/tavvi/tavvi_library_picture.h"
#include "features/studio/tavvi/tavvi_workspace_page.h"

#include "core/images/image_cache_scope.h"
#include "core/images/image_file_cache.h"
#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "core/theme/vantle_app_theme.h"
#include "platform/cached_network_image.h"
#include "platform/navigation/app_navigator.h"

#include "support/await_task.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace TavviTestSupport;

namespace {

// An asset card in a themed, English scope with an image cache, as on the page.
struct CardFrame
{
    // Members are built in declaration order, so folder exists before cache takes a path inside
    // it. They are destroyed in reverse, so the theme widget goes before the cache that its image
    // scope points to.
    CardFrame(TavviWorkspacePageState &state, const QString &storage, int position)
        : cache(folder.filePath(u"images"_s))
    {
        strings = new AppStringsScope(AppStrings::english());
        theme.setChild(strings);
        auto *images = new ImageCacheScope(&cache);
        strings->setChild(images);
        card = new TavviAssetCard(state, storage, position, {}, images);
        images->setChild(card);
        theme.resize(720, 1600);
        theme.show();
    }

    // Searched anew on each call, so a test can tell whether the card still holds the same
    // library. Gives null when the card has none.
    TavviLibrary *library() const { return card->findChild<TavviLibrary *>(); }

    // A PNG file for the picker.
    QString pngFile()
    {
        QImage image(QSize(64, 48), QImage::Format_ARGB32);
        image.fill(Qt::darkYellow);
        const QString path = folder.filePath(u"look.png"_s);
        image.save(path, "PNG");
        return path;
    }

    // Stands in for the file dialog, which would block an unattended run. Call it before clicking
    // the upload button.
    void pickFile(const QString &path)
    {
        library()->setFilePicker(
            [path](FileDialogOptions) -> QCoro::Task<std::optional<QString>> { co_return path; });
    }

    QTemporaryDir folder;
    ImageFileCache cache;
    ThemeScope theme{VantleAppTheme::standard(VantleBrightness::Light)};
    AppStringsScope *strings = nullptr;
    TavviAssetCard *card = nullptr;
};

// A value that is not a string reads as empty, so a cover that was never set compares unequal to a
// real key instead of throwing.
QString keyOf(const Json &details, const char *key)
{
    const Json &value = tavviAt(details, key);
    return value.is_string() ? value.get<QString>() : QString();
}

} // namespace

class TestTavviLibraryWorkspace : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls init and cleanup around every data row as well, so a job, a switched
    // organisation or a closed page from one row can't leak into the next. A CardFrame is local to
    // its test and is gone before cleanup frees the state it refers to.
    void init() { m_fixture = std::make_unique<TavviWorkspaceFixture>(); }
    void cleanup() { m_fixture.reset(); }

    void cardHoldsALibraryPerAsset_data();
    void cardHoldsALibraryPerAsset();
    void patchAppliesOnlyWhileTheWorkspaceAccepts_data();
    void patchAppliesOnlyWhileTheWorkspaceAccepts();
    void uploadedImageBecomesTheCover();
    void replacedDraftDropsTheUpload();
    void libraryProjectOnThePage();

private:
    TavviWorkspacePageState &state() { return *m_fixture->state; }
    // Reads the first character from the current draft each time. Call it again after a change,
    // since an earlier result is a copy.
    Json meiDetails()
    {
        return tavviAssetDetails(state().draft(), state().asset(u"characters"_s, 0));
    }

    std::unique_ptr<TavviWorkspaceFixture> m_fixture;
};

void TestTavviLibraryWorkspace::cardHoldsALibraryPerAsset_data()
{
    QTest::addColumn<QString>("storage");
    QTest::addColumn<QString>("key");
    // The two expected keys differ only in their last part, mei against deck, so a key that
    // ignored the asset would fail one of the rows.
    QTest::newRow("a character") << u"characters"_s
                                 << u"library:personal-1:dev-tavvi-lantern:mei"_s;
    QTest::newRow("a scene") << u"scenes"_s << u"library:personal-1:dev-tavvi-lantern:deck"_s;
}

void TestTavviLibraryWorkspace::cardHoldsALibraryPerAsset()
{
    QFETCH(QString, storage);
    QFETCH(QString, key);
    m_fixture->started();
    CardFrame frame(state(), storage, 0);
    TavviLibrary *library = frame.library();
    QVERIFY(library);
    QCOMPARE(library->property("libraryKey").toString(), key);
    QCOMPARE(library->state()->inputs().orgId, TavviWorkspaceFixture::kOrg);
    QCOMPARE(library->state()->inputs().draftGeneration, state().draftGeneration());
    // A refresh gives the same library new inputs.
    state().fieldEdited();
    // Compares the widget itself, not its inputs: a rebuilt library would lose what it holds, such
    // as an upload in progress.
    QCOMPARE(frame.library(), library);
}

void TestTavviLibraryWorkspace::patchAppliesOnlyWhileTheWorkspaceAccepts_data()
{
    QTest::addColumn<QString>("when");
    QTest::addColumn<bool>("applied");
    // The value "none" matches no branch in the test, so this row sends the patch with the
    // workspace untouched.
    QTest::newRow("accepted") << u"none"_s << true;
    QTest::newRow("shared settings locked") << u"locked"_s << false;
    QTest::newRow("organisation switched") << u"scope"_s << false;
    QTest::newRow("page closed") << u"closed"_s << false;
}

void TestTavviLibraryWorkspace::patchAppliesOnlyWhileTheWorkspaceAccepts()
{
    QFETCH(QString, when);
    QFETCH(bool, applied);
    m_fixture->started();
    CardFrame frame(state(), u"characters"_s, 0);
    // The callback is copied while the workspace still accepts edits. The refusal therefore has to
    // happen when it is called, not when it is handed out.
    const TavviLibraryInputs::Change change = frame.library()->state()->inputs().onChange;
    if (when == u"locked") {
        // A running image job among the edit jobs is what locks the shared settings for this row.
        state().editJobs().prepend(
            TavviJob::fromJson(m_fixture->job("job-running", "image", "running")));
    } else if (when == u"scope") {
        // The switch is awaited so that it is complete before the patch is sent.
        awaitTask(m_fixture->account.controller->switchOrg(u"org-b"_s));
    } else if (when == u"closed") {
        state().close();
    }
    change(j(R"({"coverKey":"k1"})"));
    // Both sides are booleans. In the locked row coverKey must not be k1, so false is compared
    // with false; in the accepted row both are true.
    QCOMPARE(keyOf(meiDetails(), "coverKey") == u"k1", applied);
}

void TestTavviLibraryWorkspace::uploadedImageBecomesTheCover()
{
    m_fixture->started();
    CardFrame frame(state(), u"characters"_s, 0);
    frame.pickFile(frame.pngFile());
    frame.library()->findChild<QPushButton *>(u"tavvi-library-upload"_s)->click();
    // The click only starts the upload, so the card is polled for while events keep running.
    QTRY_COMPARE(frame.library()->cards().size(), 1);
    const Json images = tavviRows(tavviAt(meiDetails(), "images"));
    QCOMPARE(images.size(), size_t(1));
    QCOMPARE(keyOf(images[0], "name"), u"look.png"_s);
    TavviLibraryCard *card = frame.library()->cards().constFirst();
    QTRY_COMPARE(card->picture()->image()->state(), CachedNetworkImage::State::loaded);
    card->findChild<QPushButton *>(u"tavvi-library-cover"_s)->click();
    QCOMPARE(keyOf(meiDetails(), "coverKey"), keyOf(images[0], "key"));
    QCOMPARE(card->findChild<QPushButton *>(u"tavvi-library-cover"_s)->text(), u"Current cover"_s);
    QVERIFY(state().documentDirty());
    // Lies outside the frame's temporary folder, so the screenshot is still there after the test.
    const QString folder = QDir::temp().filePath(u"kestrin-shots/tavvi-library"_s);
    QDir().mkpath(folder);
    // Lets pending layout and paint events run before the grab.
    QTest::qWait(20);
    QVERIFY(frame.theme.grab().save(QDir(folder).filePath(u"asset-card.png"_s)));
}

void TestTavviLibraryWorkspace::replacedDraftDropsTheUpload()
{
    m_fixture->started();
    CardFrame frame(state(), u"characters"_s, 0);
    FakeResponse answer = FakeResponse::json({{"key", "uploads/late.png"}, {"name", "late.png"}});
    // Holds the answer back for 300 ms, which leaves time to replace the draft while the upload is
    // under way.
    answer.delayMs = 300;
    m_fixture->tavvi.service.route("POST", "/api/media/uploads", answer);
    frame.pickFile(frame.pngFile());
    frame.library()->findChild<QPushButton *>(u"tavvi-library-upload"_s)->click();
    // The request must have arrived before the draft is replaced, otherwise the upload would not
    // belong to the old draft.
    QTRY_COMPARE(m_fixture->tavvi.service.requests("POST", "/api/media/uploads").size(), 1);
    // A reload of the project, say: the draft is replaced by an equal one.
    const quint64 before = state().draftGeneration();
    // The new draft has the same content, so only the generation number tells it from the old one.
    state().replaceDraft(state().draft());
    state().fieldEdited();
    QVERIFY(state().draftGeneration() != before);
    // An empty image list proves nothing while the upload is still reported as running, so the
    // checks wait for it to end.
    QTRY_VERIFY(!frame.library()->state()->uploading());
    QVERIFY(tavviRows(tavviAt(meiDetails(), "images")).empty());
    QVERIFY(frame.library()->cards().isEmpty());
    // The late result is dropped silently: the user sees no error for it.
    QVERIFY(!frame.library()->state()->error());
}

void TestTavviLibraryWorkspace::libraryProjectOnThePage()
{
    // The development service's library project, as the application opens it.
    SessionFixture session;
    DevServiceFixtures fixtures;
    QVERIFY(fixtures.load(TestPaths::source(KESTRIN_DEV_SERVICE_FIXTURES)));
    fixtures.applyTo(session.service);
    session.setMemberships(Json::array(
        {SessionFixture::membership(TavviWorkspaceFixture::kOrg, QStringLiteral("personal"))}));
    session.signIn();
    auto tavvi = std::make_shared<TavviService>(*session.client, *session.preferences);
    // The folder and cache are declared before the window, so the widgets are destroyed first and
    // the cache outlives them.
    QTemporaryDir folder;
    ImageFileCache cache(folder.filePath(u"images"_s));
    cache.setApiOrigin(session.service.baseUrl());
    AppStringsScope window(AppStrings::english());
    auto *theme = new ThemeScope(VantleAppTheme::standard(VantleBrightness::Light));
    window.setChild(theme);
    auto *images = new ImageCacheScope(&cache);
    theme->setChild(images);
    auto *navigator = new AppNavigator;
    images->setChild(navigator);
    window.resize(1280, 900);
    // A blank page goes below, so the workspace page is pushed on top of another one.
    navigator->push(AppRoute::page(new QWidget));
    window.show();
    const TavviSession tavviSession = awaitTask(tavvi->session(TavviWorkspaceFixture::kOrg));
    const TavviProject project =
        awaitTask(tavvi->project(TavviWorkspaceFixture::kOrg, u"dev-tavvi-library"_s));
    auto *page = new TavviWorkspacePage(project, tavviSession, tavvi, *session.controller);
    navigator->push(TavviWorkspacePage::route(page));
    QTRY_VERIFY(!page->state().loading());
    QCOMPARE(page->state().navigation().stage, 1);
    page->state().selectDesktopSection(TavviDesktopSection::characters, 1);

    QTRY_VERIFY(page->findChild<TavviLibrary *>());
    TavviLibrary *library = page->findChild<TavviLibrary *>();
    // The project starts with 29 images, and the upload button is still enabled. One more makes
    // 30, and the button must then be disabled.
    QCOMPARE(library->cards().size(), 29);
    QTRY_VERIFY(!library->state()->urlOf(u"offsite/ren-portrait.png"_s).isEmpty());
    auto *upload = library->findChild<QPushButton *>(u"tavvi-library-upload"_s);
    QVERIFY(upload->isEnabled());
    QImage image(QSize(64, 48), QImage::Format_ARGB32);
    image.fill(Qt::darkYellow);
    const QString path = folder.filePath(u"harbour-look.png"_s);
    QVERIFY(image.save(path, "PNG"));
    library->setFilePicker(
        [path](FileDialogOptions) -> QCoro::Task<std::optional<QString>> { co_return path; });
    upload->click();
    QTRY_COMPARE(library->cards().size(), 30);
    // Wait for the upload to end first, so that the disabled button below is down to the number of
    // images and not to a running upload.
    QTRY_VERIFY(!library->state()->uploading());
    QVERIFY(!upload->isEnabled());
    // A new image is appended, so its card is the last one.
    TavviLibraryCard *added = library->cards().constLast();
    QTRY_COMPARE(added->picture()->image()->state(), CachedNetworkImage::State::loaded);
    added->findChild<QPushButton *>(u"tavvi-library-cover"_s)->click();
    const Json ren =
        tavviAssetDetails(page->state().draft(), page->state().asset(u"characters"_s, 0));
    QCOMPARE(keyOf(ren, "coverKey"), added->content().key);
    // Polled, because the card's label may be refreshed later than the draft.
    QTRY_COMPARE(added->findChild<QPushButton *>(u"tavvi-library-cover"_s)->text(),
                 u"Current cover"_s);
    QVERIFY(page->state().documentDirty());
    const QString shots = QDir::temp().filePath(u"kestrin-shots/tavvi-library"_s);
    QDir().mkpath(shots);
    QVERIFY(window.grab().save(QDir(shots).filePath(u"workspace-page.png"_s)));
}

// Supplies main with an application object. The moc output is included after it because the
// Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestTavviLibraryWorkspace)
#include "tst_tavvi_library_workspace.moc"
