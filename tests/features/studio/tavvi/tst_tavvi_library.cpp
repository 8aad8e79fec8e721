/*
 * Drives the image library widget of one asset against a fake HTTP service, from a click to the
 * request and on to the patch it hands back. Harness builds the window, answers URL lookups and
 * picture downloads, replaces the file dialog and records the patches. A test changes the fields
 * of Harness, calls make(), and later passes fresh inputs() to the library to play the part of the
 * workspace. Requests and their answers arrive through the event loop, so most results are polled
 * with QTRY macros, while a fixed wait is used to show that nothing more happens.
 */
#include "tavvi_service_fixture.h"
#include "tavvi_test_support.h"

#include "features/studio/shared/tavvi/tavvi_asset_details.h"
#include "features/studio/tavvi/tavvi_library.h"
#include "features/studio/tavvi/tavvi_library_card.h"
#include "features/studio/tavvi/tavvi_library_picture.h"

#include "core/images/image_cache_scope.h"
#include "core/images/image_file_cache.h"
#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "platform/cached_network_image.h"
#include "platform/external_link.h"

#include "support/button_drive.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace TavviTestSupport;

namespace {

const QString kUrls = u"/api/media/storage-urls"_s;
const QString kUploads = u"/api/media/uploads"_s;
// Refused at once: an https address whose picture cannot load.
const QString kBrokenUrl = u"https://127.0.0.1:1/broken.png"_s;

QByteArray png(const QColor &color)
{
    QImage image(QSize(96, 64), QImage::Format_ARGB32);
    image.fill(color);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    // A buffer has no file name to take the format from, so it is named here.
    image.save(&buffer, "PNG");
    return buffer.data();
}

// A document with one character "mei" holding count images k1..kcount, cover the given key.
Json documentWith(int count, const QString &cover = {})
{
    Json images = Json::array();
    for (int i = 1; i <= count; ++i)
        images.push_back(
            {{"key", "k" + std::to_string(i)}, {"name", "Image " + std::to_string(i)}});
    Json details = {{"images", images}};
    // Without a cover the member is left out altogether, which differs from the empty coverKey
    // that a removal patch carries.
    if (!cover.isEmpty())
        details["coverKey"] = cover;
    // The additional braces around the character make "characters" an array with one object, which
    // asset() reads at index 0. The details hang under the same id, "mei", so changing the id
    // alone parts the asset from its images.
    return {{"characters", {{{"id", "mei"}, {"name", "Mei"}}}},
            {"scenes", Json::array()},
            {"webDetails", {{"assets", {{"mei", details}}}}}};
}

// Stands in for the workspace around the library: it owns the document, supplies the inputs and
// receives the patches. Handlers and callbacks capture its address, so an instance has to stay
// where it was made and outlive the library's use of them.
struct Harness
{
    explicit Harness(int count = 2,
                     const QString &cover = {},
                     const AppStrings &texts = AppStrings::english(),
                     VantleBrightness brightness = VantleBrightness::Light)
        : cache(folder.filePath(u"images"_s)), window(texts), document(documentWith(count, cover))
    {
        // The scopes are nested as strings, theme, image cache and then the scroll area, so the
        // library inside host has all three among its ancestors.
        theme = new ThemeScope(VantleAppTheme::standard(brightness));
        window.setChild(theme);
        scope = new ImageCacheScope(&cache);
        theme->setChild(scope);
        auto *scroll = new QScrollArea;
        scroll->setWidgetResizable(true);
        scope->setChild(scroll);
        host = new QWidget;
        // The page's surface, as the workspace shows it.
        host->setAutoFillBackground(true);
        QPalette palette = host->palette();
        // The theme must be set up before this, because the surface colour is read from it.
        // Without it the dark pictures of shots() would show the default window colour.
        palette.setColor(QPalette::Window, theme->theme().scheme.surface);
        host->setPalette(palette);
        scroll->setWidget(host);
        servePictures();
        // A fixed size gives the same layout and the same picture size in each run of shots().
        window.resize(420, 900);
    }

    // Every key's picture on the service, its URL answered by the lookup.
    void servePictures()
    {
        fixture.service.route(
            "GET", "/files/*", FakeResponse::bytes(png(Qt::darkCyan), "image/png"));
        // Answers with one address per requested key, for example k1 with /files/k1 on the fake
        // service, which the route above serves. Tests that need other answers set their own route
        // for the same path afterwards.
        fixture.service.route("POST", kUrls, [this](const RecordedRequest &request) {
            Json urls = Json::object();
            const Json body = request.json();
            for (const Json &key : body["keys"])
                urls[key.get<std::string>()] =
                    fixture.service.url(u"/files/"_s + key.get<QString>()).toString();
            return FakeResponse::json({{"urls", urls}});
        });
    }

    // Returns a reference into the document, so a change through it shows up in the next inputs().
    Json &asset() { return document["characters"][0]; }

    // Builds the inputs from the current fields. After changing the document, generation, orgId or
    // locked, a test has to pass a new inputs() to the library.
    TavviLibraryInputs inputs()
    {
        // canAuthor goes in as a callback that is asked when needed, so flipping the field takes
        // effect without setInputs().
        return TavviLibraryInputs::of(
            document,
            asset(),
            generation,
            orgId,
            locked,
            [this] { return canAuthor; },
            [this](const Json &patch) {
                // The patch is recorded before it is applied, so tests see it whether or not apply
                // is set.
                patches.append(text(patch));
                if (apply) {
                    tavviSetAssetDetails(document, asset(), patch);
                    // Runs inside the patch callback, so the library must cope with new inputs
                    // while it is still handing over a patch.
                    library->setInputs(inputs());
                    // Called straight after the rebuild, before the event loop runs again. This is
                    // where a test can see a new card before its URL has been looked up.
                    afterPatch();
                }
            });
    }

    // Call it once, after setting the fields that the first inputs should carry. It gives host its
    // layout and starts the first lookup if there are images.
    TavviLibrary *make()
    {
        library = new TavviLibrary(fixture.tavvi->authoring(), inputs(), host);
        // Replaces the file dialog, which would otherwise wait for a user.
        library->setFilePicker(
            [this](FileDialogOptions options) { return pick(std::move(options)); });
        auto *column = new QVBoxLayout(host);
        column->addWidget(library);
        column->addStretch(1);
        // Tests check isVisible(), which is false for a widget in a window that is not shown.
        window.show();
        return library;
    }

    // Answers at once with the path in picked and notes what the library asked for. The counter
    // lets a test wait until the picker has been used.
    QCoro::Task<std::optional<QString>> pick(FileDialogOptions options)
    {
        pickerFilters = options.nameFilters;
        ++picks;
        const std::optional<QString> chosen = picked;
        co_return chosen;
    }

    // A PNG file to pick.
    QString pngFile(const QString &name = u"new.png"_s)
    {
        const QString path = folder.filePath(name);
        // The file is closed when this object goes out of scope, so its bytes are on disk before
        // the path is used.
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(png(Qt::darkMagenta));
        return path;
    }

    QPushButton *upload() const
    {
        return library->findChild<QPushButton *>(u"tavvi-library-upload"_s);
    }

    // The number of URL lookups so far. Tests compare it before and after a change to see whether
    // the library asked again.
    qsizetype lookups() const { return fixture.service.requests("POST", kUrls).size(); }

    // True when no card is still waiting for its URL or its picture. A picture that failed counts
    // as finished, and a library without cards passes at once, so check the state as well where
    // loading has to succeed.
    bool picturesShown() const
    {
        for (TavviLibraryCard *card : library->cards()) {
            if (!card->picture()->isVisible() ||
                card->picture()->image()->state() == CachedNetworkImage::State::loading)
                return false;
        }
        return true;
    }

    TavviServiceFixture fixture;
    // Declared before cache, because members are initialised in this order and the cache takes its
    // path from the folder.
    QTemporaryDir folder;
    ImageFileCache cache;
    AppStringsScope window;
    ThemeScope *theme = nullptr;
    ImageCacheScope *scope = nullptr;
    QWidget *host = nullptr;
    // Becomes null by itself when the library is deleted, as one test does on purpose.
    QPointer<TavviLibrary> library;
    Json document;
    // The number of the draft the inputs belong to. An upload begun under one number is dropped
    // when it ends under another.
    quint64 generation = 1;
    QString orgId = u"org-a"_s;
    bool locked = false;
    bool canAuthor = true;
    // Apply each patch to the document and rebuild the library, as the workspace does.
    bool apply = false;
    // Empty by default, so the patch callback can call it without a check.
    std::function<void()> afterPatch = [] {
    };
    QList<QByteArray> patches;
    std::optional<QString> picked;
    QStringList pickerFilters;
    int picks = 0;
};

} // namespace

class TestTavviLibrary : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void uploadButton_data();
    void uploadButton();
    void uploadAppendsTheAnswer();
    void newCardComesLastNameFirst();
    void uploadDropped_data();
    void uploadDropped();
    void oversizedFileIsRefusedBeforeReading();
    void refusedAfterThePickerOrByTheService();
    void coverAndRemovePatches_data();
    void coverAndRemovePatches();
    void lockedDisablesTheButtons();
    void openOnlyHttps_data();
    void openOnlyHttps();
    void noImagesNoRequest();
    void olderLoadAnsweringLastIsIgnored();
    void reloadRule_data();
    void reloadRule();
    void loadErrorAndReload();
    void nothingChangesAfterTheLibraryIsGone();
    void drivenThroughAccessibility();
    void shots_data();
    void shots();

private:
    // The addresses passed to the external link opener during the current test, in order.
    QList<QUrl> m_opened;
};

// Runs before each test function and each data row, so links opened by one row are not seen by the
// next. The replacement opener records the address and reports success, and no browser starts.
void TestTavviLibrary::init()
{
    m_opened.clear();
    setExternalLinkOpenerForTesting([this](const QUrl &url) {
        m_opened.append(url);
        return true;
    });
}

void TestTavviLibrary::cleanup()
{
    // The opener holds a pointer to this object, so it is taken out again after each row.
    setExternalLinkOpenerForTesting({});
}

void TestTavviLibrary::uploadButton_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("locked");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("no images") << 0 << false << true;
    QTest::newRow("29 images") << 29 << false << true;
    // The limit is 30 images: with 29 there is room for one more, with 30 the button is off.
    QTest::newRow("30 images") << 30 << false << false;
    QTest::newRow("locked") << 2 << true << false;
}

void TestTavviLibrary::uploadButton()
{
    QFETCH(int, count);
    QFETCH(bool, locked);
    QFETCH(bool, enabled);
    Harness harness(count);
    harness.locked = locked;
    harness.make();
    QCOMPARE(harness.upload()->isEnabled(), enabled);
    QCOMPARE(harness.upload()->text(), u"Upload image (up to 30)"_s);
    // There is one card per image as soon as the library is made; the cards do not wait for the
    // URLs.
    QCOMPARE(harness.library->cards().size(), count);
}

void TestTavviLibrary::uploadAppendsTheAnswer()
{
    // One image below the limit, and with a cover, so the patch can be checked for leaving the
    // cover alone.
    Harness harness(29, u"k3"_s);
    harness.fixture.service.route(
        "POST", kUploads, FakeResponse::json({{"key", "k30"}, {"name", "new.png"}}));
    harness.make();
    // Waits for the first lookup, so that the second one counted below belongs to the uploaded
    // key.
    QTRY_COMPARE(harness.lookups(), 1);
    harness.picked = harness.pngFile();
    harness.upload()->click();
    QTRY_COMPARE(harness.patches.size(), 1);
    QCOMPARE(harness.pickerFilters, QStringList{u"Image (*.png *.jpg *.jpeg *.webp)"_s});
    // The patch holds the whole list, the 29 old images followed by the answer of the service. It
    // has no coverKey, although the cover is k3.
    Json expected = {{"images", documentWith(29)["webDetails"]["assets"]["mei"]["images"]}};
    expected["images"].push_back({{"key", "k30"}, {"name", "new.png"}});
    QCOMPARE(harness.patches.constFirst(), text(expected));
    const QList<RecordedRequest> uploads = harness.fixture.service.requests("POST", kUploads);
    QCOMPARE(uploads.size(), 1);
    // The first part of the form carries the file under its own name, without the folder.
    QCOMPARE(uploads.constFirst().formParts.constFirst().fileName, u"new.png"_s);
    QCOMPARE(uploads.constFirst().header("x-org-id"), QByteArray("org-a"));
    // The new key's URL is looked up after the patch.
    QTRY_COMPARE(harness.lookups(), 2);
    QTRY_VERIFY(!harness.library->state()->uploading());
    // The button is on again because apply is off: the document still has 29 images. With the
    // patch applied there would be 30 and the button would stay disabled.
    QVERIFY(harness.upload()->isEnabled());

    // The type group keeps its label in Chinese.
    Harness chinese(2, {}, AppStrings::chinese());
    chinese.fixture.service.route(
        "POST", kUploads, FakeResponse::json({{"key", "k3"}, {"name", "new.png"}}));
    chinese.make();
    chinese.picked = chinese.pngFile();
    chinese.upload()->click();
    QTRY_COMPARE(chinese.patches.size(), 1);
    QCOMPARE(chinese.pickerFilters, QStringList{u"Image (*.png *.jpg *.jpeg *.webp)"_s});
}

// Follows a new card through its two stages: first at the end of the list with a name and no
// picture, then with the picture once the URL for k3 has been found and loaded.
void TestTavviLibrary::newCardComesLastNameFirst()
{
    Harness harness(2);
    harness.apply = true;
    bool nameOnly = false;
    // Looks at the card inside the patch callback, since the lookup may be finished by the time
    // QTRY_COMPARE returns. isVisibleTo() asks whether the picture itself is hidden, whatever its
    // ancestors do.
    harness.afterPatch = [&harness, &nameOnly] {
        TavviLibraryCard *last = harness.library->cards().constLast();
        nameOnly =
            last->content().name == u"new.png"_s && !last->picture()->isVisibleTo(harness.library);
    };
    harness.fixture.service.route(
        "POST", kUploads, FakeResponse::json({{"key", "k3"}, {"name", "new.png"}}));
    harness.make();
    QTRY_VERIFY(harness.picturesShown());
    harness.picked = harness.pngFile();
    harness.upload()->click();
    QTRY_COMPARE(harness.patches.size(), 1);
    QVERIFY(nameOnly);
    QCOMPARE(harness.library->cards().size(), 3);
    QTRY_VERIFY(harness.picturesShown());
    TavviLibraryCard *last = harness.library->cards().constLast();
    QCOMPARE(last->findChild<QLabel *>(u"tavvi-library-name"_s)->text(), u"new.png"_s);
    // picturesShown() also accepts a failed picture, so the loaded state is checked on its own.
    QTRY_COMPARE(last->picture()->image()->state(), CachedNetworkImage::State::loaded);
    QCOMPARE(last->picture()->accessibleName(), u"new.png"_s);
}

void TestTavviLibrary::uploadDropped_data()
{
    // What happens while the file is being uploaded.
    QTest::addColumn<QString>("meanwhile");
    QTest::newRow("the draft was replaced") << u"generation"_s;
    QTest::newRow("another asset") << u"asset"_s;
    QTest::newRow("the workspace refuses edits") << u"refuse"_s;
    QTest::newRow("the workspace is locked") << u"lock"_s;
}

// Uploads a file, changes the inputs while the answer is on its way, and expects the answer to be
// dropped quietly, with neither a patch nor an error.
void TestTavviLibrary::uploadDropped()
{
    QFETCH(QString, meanwhile);
    Harness harness(2);
    FakeResponse answer = FakeResponse::json({{"key", "k3"}, {"name", "new.png"}});
    // Leaves time to change the inputs before the answer arrives.
    answer.delayMs = 300;
    harness.fixture.service.route("POST", kUploads, answer);
    harness.make();
    harness.picked = harness.pngFile();
    harness.upload()->click();
    // Two requests are expected, the URL lookup for the two images and the upload. The upload has
    // to be on its way before the inputs change.
    QVERIFY(harness.fixture.service.waitForRequests(2));
    QTRY_COMPARE(harness.fixture.service.requests("POST", kUploads).size(), 1);
    // One upload at a time.
    QVERIFY(!harness.upload()->isEnabled());
    QVERIFY(harness.library->findChild<QWidget *>(u"tavvi-library-progress"_s)->isVisible());
    if (meanwhile == u"generation") {
        harness.generation = 2;
    } else if (meanwhile == u"asset") {
        harness.document["characters"][0]["id"] = "luo";
    } else {
        // The workspace's check covers its lock too.
        harness.locked = meanwhile == u"lock";
        harness.canAuthor = false;
    }
    // The library learns of the new generation, asset or lock here, while the upload is still
    // pending.
    harness.library->setInputs(harness.inputs());
    QTRY_VERIFY(!harness.library->state()->uploading());
    QCOMPARE(harness.patches, QList<QByteArray>());
    QVERIFY(!harness.library->state()->error());
}

void TestTavviLibrary::oversizedFileIsRefusedBeforeReading()
{
    Harness harness(2);
    harness.make();
    const QString path = harness.folder.filePath(u"huge.png"_s);
    QFile sparse(path);
    QVERIFY(sparse.open(QIODevice::WriteOnly));
    // Sets the length to one byte over the limit without writing 20 MB of data.
    QVERIFY(sparse.resize(TavviLibraryState::kMaxBytes + 1));
    sparse.close();
    harness.picked = path;
    harness.upload()->click();
    QTRY_VERIFY(harness.library->state()->error());
    // The message names the limit, so the user knows what would be accepted.
    QVERIFY(harness.library->state()->error()->contains(u"Maximum 20 MB."_s));
    QVERIFY(!harness.library->state()->uploading());
    QCOMPARE(harness.fixture.service.requests("POST", kUploads).size(), 0);
    QVERIFY(harness.patches.isEmpty());
    auto *error = harness.library->findChild<QLabel *>(u"tavvi-library-error"_s);
    QVERIFY(error->isVisible());
    // The reload button comes with the error, even though this one is not from a lookup.
    QVERIFY(harness.library->findChild<QPushButton *>(u"tavvi-library-reload"_s)->isVisible());
}

void TestTavviLibrary::refusedAfterThePickerOrByTheService()
{
    // The picker ends after the workspace stopped accepting edits: nothing is sent.
    Harness harness(2);
    harness.make();
    harness.picked = harness.pngFile();
    // Set after make(), which installs the usual picker. Editing is refused while the picker is
    // open, yet it still returns a valid file, so only a second check after the picker can stop
    // the upload.
    harness.library->setFilePicker([&harness](FileDialogOptions) {
        harness.canAuthor = false;
        return harness.pick({});
    });
    harness.upload()->click();
    QTRY_COMPARE(harness.picks, 1);
    // The counter rises before the library has the path, so a request sent by mistake gets a
    // moment to arrive before they are counted.
    QTest::qWait(50);
    QCOMPARE(harness.fixture.service.requests("POST", kUploads).size(), 0);
    QVERIFY(!harness.library->state()->uploading());
    QVERIFY(!harness.library->state()->error());

    // A refusal of the service is shown as its text.
    harness.canAuthor = true;
    harness.library->setFilePicker(
        [&harness](FileDialogOptions options) { return harness.pick(std::move(options)); });
    harness.fixture.service.route(
        "POST", kUploads, FakeResponse::error(500, u"upload_failed"_s, u"Storage is down"_s));
    harness.upload()->click();
    QTRY_VERIFY(harness.library->state()->error());
    QVERIFY(!harness.library->state()->error()->isEmpty());
    QVERIFY(harness.patches.isEmpty());
}

// Each row presses one button on one card, where card 0 is k1 and card 1 is k2, and gives the
// exact patch expected.
void TestTavviLibrary::coverAndRemovePatches_data()
{
    QTest::addColumn<QString>("cover");
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("card");
    QTest::addColumn<QByteArray>("patch");
    const QByteArray first = R"({"key":"k1","name":"Image 1"})";
    const QByteArray second = R"({"key":"k2","name":"Image 2"})";
    QTest::newRow("set cover") << QString() << u"tavvi-library-cover"_s << 1
                               << QByteArray(R"({"coverKey":"k2"})");
    // The button of the current cover still works and sends the same key again; just its text
    // differs.
    QTest::newRow("current cover again")
        << u"k2"_s << u"tavvi-library-cover"_s << 1 << QByteArray(R"({"coverKey":"k2"})");
    // Removing k2 while it is the cover leaves k1 in the list and clears coverKey with an empty
    // string, so no cover points to a removed image.
    QTest::newRow("remove the cover") << u"k2"_s << u"tavvi-library-remove"_s << 1
                                      << R"({"images":[)" + first + R"(],"coverKey":""})";
    // Removing k1 leaves the cover at k2. A removal patch carries coverKey in either case,
    // together with the list that remains.
    QTest::newRow("remove another") << u"k2"_s << u"tavvi-library-remove"_s << 0
                                    << R"({"images":[)" + second + R"(],"coverKey":"k2"})";
    QTest::newRow("remove without cover") << QString() << u"tavvi-library-remove"_s << 0
                                          << R"({"images":[)" + second + R"(],"coverKey":""})";
}

void TestTavviLibrary::coverAndRemovePatches()
{
    QFETCH(QString, cover);
    QFETCH(QString, button);
    QFETCH(int, card);
    QFETCH(QByteArray, patch);
    Harness harness(2, cover);
    harness.make();
    TavviLibraryCard *target = harness.library->cards().at(card);
    auto *pressed = target->findChild<QPushButton *>(button);
    if (button == u"tavvi-library-cover")
        QCOMPARE(pressed->text(), cover == u"k2" ? u"Current cover"_s : u"Set cover"_s);
    // The patch is compared right after the click, without polling, so it has to be handed over
    // during the click. As apply is off, the card stays and its button can be pressed again below.
    pressed->click();
    QCOMPARE(harness.patches, QList<QByteArray>{patch});
    // The workspace refusing edits gets no patch.
    harness.canAuthor = false;
    pressed->click();
    QCOMPARE(harness.patches.size(), 1);
}

void TestTavviLibrary::lockedDisablesTheButtons()
{
    Harness harness(2);
    harness.locked = true;
    harness.make();
    for (TavviLibraryCard *card : harness.library->cards()) {
        QVERIFY(!card->findChild<QPushButton *>(u"tavvi-library-cover"_s)->isEnabled());
        QVERIFY(!card->findChild<QPushButton *>(u"tavvi-library-remove"_s)->isEnabled());
    }
    // Unlocking reaches the buttons through new inputs; the library is not made again.
    harness.locked = false;
    harness.library->setInputs(harness.inputs());
    QVERIFY(harness.library->cards()
                .constFirst()
                ->findChild<QPushButton *>(u"tavvi-library-remove"_s)
                ->isEnabled());
}

void TestTavviLibrary::openOnlyHttps_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("opened");
    QTest::newRow("https") << kBrokenUrl << true;
    QTest::newRow("http") << u"http://127.0.0.1:1/a.png"_s << false;
    // The space in the host makes the address invalid for QUrl, although the text starts with
    // https.
    QTest::newRow("does not parse") << u"https://exa mple.test/a.png"_s << false;
    QTest::newRow("no scheme") << u"/files/a.png"_s << false;
}

void TestTavviLibrary::openOnlyHttps()
{
    QFETCH(QString, url);
    QFETCH(bool, opened);
    Harness harness(1);
    harness.fixture.service.route(
        "POST", kUrls, FakeResponse::json({{"urls", {{"k1", url.toStdString()}}}}));
    harness.make();
    // The picture appears for all four addresses, as each is a URL the service gave. The
    // difference shows on the click: the first row opens its link, the others open nothing.
    QTRY_VERIFY(harness.library->cards().constFirst()->picture()->isVisible());
    TavviLibraryPicture *picture = harness.library->cards().constFirst()->picture();
    QCOMPARE(picture->accessibleName(), u"Image 1"_s);
    QTest::mouseClick(picture, Qt::LeftButton);
    QCOMPARE(m_opened, opened ? QList<QUrl>{QUrl(url)} : QList<QUrl>());
}

// Tries three ways to start a lookup, by make(), by setInputs() on the state and by a direct
// load(). With no keys to ask for, none of them may send a request.
void TestTavviLibrary::noImagesNoRequest()
{
    Harness harness(0);
    harness.make();
    harness.library->state()->setInputs(harness.inputs());
    QCoro::waitFor(harness.library->state()->load());
    QTest::qWait(50);
    QCOMPARE(harness.fixture.service.requestCount(), 0);
    QVERIFY(harness.library->cards().isEmpty());
}

void TestTavviLibrary::olderLoadAnsweringLastIsIgnored()
{
    Harness harness(1);
    FakeResponse older = FakeResponse::json({{"urls", {{"k1", "https://127.0.0.1:1/old.png"}}}});
    older.delayMs = 400;
    const FakeResponse newer =
        FakeResponse::json({{"urls", {{"k1", "https://127.0.0.1:1/new.png"}}}});
    // Answers are handed out in the order the requests arrive: the first load gets the slow old
    // address, the second the quick new one.
    harness.fixture.service.routeSequence("POST", kUrls, {older, newer});
    harness.make();
    // The first request must have arrived before the second load starts, or the two answers could
    // be swapped.
    QVERIFY(harness.fixture.service.waitForRequests(1));
    QCoro::Task<> second = harness.library->state()->load();
    QCoro::waitFor(std::move(second));
    QCOMPARE(harness.library->state()->urlOf(u"k1"_s), u"https://127.0.0.1:1/new.png"_s);
    // Longer than the 400 ms delay, so the older answer has come in by now and must not have
    // replaced the newer address.
    QTest::qWait(600);
    QCOMPARE(harness.library->state()->urlOf(u"k1"_s), u"https://127.0.0.1:1/new.png"_s);
}

void TestTavviLibrary::reloadRule_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("reloads");
    QTest::newRow("unchanged") << u"none"_s << false;
    QTest::newRow("an edit of the name") << u"name"_s << false;
    QTest::newRow("another organisation") << u"org"_s << true;
    QTest::newRow("another asset id") << u"asset"_s << true;
    QTest::newRow("a key without URL") << u"key"_s << true;
}

// Checks when new inputs cause another lookup: for a different organisation, a different asset id
// or a key that has no URL yet, but not for a changed name.
void TestTavviLibrary::reloadRule()
{
    QFETCH(QString, change);
    QFETCH(bool, reloads);
    Harness harness(2);
    harness.make();
    QTRY_COMPARE(harness.lookups(), 1);
    QCOMPARE(text(harness.fixture.service.requests("POST", kUrls).constFirst().json()),
             QByteArray(R"({"keys":["k1","k2"]})"));
    // The URLs of the first lookup must be stored before the change. Otherwise k1 and k2 would
    // still lack theirs, which is itself a reason to reload.
    QTRY_VERIFY(!harness.library->state()->urlOf(u"k2"_s).isEmpty());
    Json &images = harness.document["webDetails"]["assets"]["mei"]["images"];
    if (change == u"name")
        images[0]["name"] = "Renamed";
    else if (change == u"org")
        harness.orgId = u"org-b"_s;
    else if (change == u"asset") {
        // The new id gets the same images, whose URLs are already known, so the id alone has to
        // cause the reload.
        Json &assets = harness.document["webDetails"]["assets"];
        assets["luo"] = assets["mei"];
        harness.asset()["id"] = "luo";
    } else if (change == u"key")
        images.push_back({{"key", "k9"}, {"name", "Image 9"}});
    // setInputs() on the state returns whether it started a lookup, and the count on the service
    // below must agree.
    QCOMPARE(harness.library->state()->setInputs(harness.inputs()), reloads);
    // Without this wait the rows that expect one lookup would pass before an unwanted second one
    // could arrive.
    QTest::qWait(50);
    QTRY_COMPARE(harness.lookups(), reloads ? 2 : 1);
    if (change == u"org")
        QCOMPARE(harness.fixture.service.lastRequest().header("x-org-id"), QByteArray("org-b"));
}

void TestTavviLibrary::loadErrorAndReload()
{
    Harness harness(2);
    // The first lookup fails and the second succeeds, so the click on reload is what brings the
    // pictures.
    harness.fixture.service.routeSequence(
        "POST",
        kUrls,
        {FakeResponse::error(500, u"internal"_s, u"Lookup failed"_s),
         FakeResponse::json({{"urls",
                              {{"k1", harness.fixture.service.url(u"/files/k1"_s).toString()},
                               {"k2", harness.fixture.service.url(u"/files/k2"_s).toString()}}}})});
    harness.make();
    auto *reload = harness.library->findChild<QPushButton *>(u"tavvi-library-reload"_s);
    QTRY_VERIFY(reload->isVisible());
    QCOMPARE(reload->text(), u"Reload images"_s);
    auto *error = harness.library->findChild<QLabel *>(u"tavvi-library-error"_s);
    QVERIFY(!error->text().isEmpty());
    // Images without URL show their names and buttons.
    QCOMPARE(harness.library->cards().size(), 2);
    // Without a URL the picture is hidden, but the card is there, so the image can still be named,
    // chosen as cover or removed.
    QVERIFY(!harness.library->cards().constFirst()->picture()->isVisibleTo(harness.library));
    reload->click();
    QTRY_VERIFY(!reload->isVisible());
    QVERIFY(!error->isVisible());
    QTRY_VERIFY(harness.picturesShown());
}

// Deletes the library while an upload and possibly a lookup are pending. Harness lives on, so a
// late patch would be recorded and fail the test.
void TestTavviLibrary::nothingChangesAfterTheLibraryIsGone()
{
    Harness harness(2);
    FakeResponse slow = FakeResponse::json({{"key", "k3"}, {"name", "new.png"}});
    slow.delayMs = 200;
    harness.fixture.service.route("POST", kUploads, slow);
    FakeResponse slowUrls = FakeResponse::json({{"urls", Json::object()}});
    slowUrls.delayMs = 200;
    harness.fixture.service.route("POST", kUrls, slowUrls);
    harness.make();
    harness.picked = harness.pngFile();
    harness.upload()->click();
    // The library may go only once the upload has reached the service, otherwise there would be no
    // answer left to arrive late.
    QTRY_COMPARE(harness.fixture.service.requests("POST", kUploads).size(), 1);
    delete harness.library;
    // Both answers are delayed by 200 ms, so they come in during this wait, after the library is
    // gone.
    QTest::qWait(500);
    QVERIFY(harness.patches.isEmpty());
}

// Goes through upload, cover, opening and removal with the accessible press action in place of the
// mouse. With apply set, each patch changes the document, so every step starts from the result of
// the one before.
void TestTavviLibrary::drivenThroughAccessibility()
{
    Harness harness(1);
    harness.apply = true;
    harness.fixture.service.route(
        "POST", kUploads, FakeResponse::json({{"key", "k2"}, {"name", "new.png"}}));
    // Both keys get an https address, because a click on the picture opens nothing else. The
    // picture cannot load from there, but it is visible and can be pressed.
    harness.fixture.service.route("POST", kUrls, [](const RecordedRequest &) {
        return FakeResponse::json(
            {{"urls", {{"k1", kBrokenUrl.toStdString()}, {"k2", kBrokenUrl.toStdString()}}}});
    });
    harness.make();
    harness.picked = harness.pngFile();
    QVERIFY(ButtonDrive::drive(harness.upload(), u"press action"_s));
    QTRY_COMPARE(harness.library->cards().size(), 2);
    QTRY_VERIFY(!harness.library->state()->uploading());

    // The same card is used before and after the cover patch, so setInputs() has to keep the card
    // of an image that is still in the list.
    TavviLibraryCard *added = harness.library->cards().constLast();
    QVERIFY(ButtonDrive::drive(added->findChild<QPushButton *>(u"tavvi-library-cover"_s),
                               u"press action"_s));
    // A screen reader's press animates the click.
    QTRY_COMPARE(harness.patches.value(1), QByteArray(R"({"coverKey":"k2"})"));
    QCOMPARE(harness.library->state()->coverKey(), u"k2"_s);
    QCOMPARE(added->findChild<QPushButton *>(u"tavvi-library-cover"_s)->text(), u"Current cover"_s);

    QTRY_VERIFY(added->picture()->isVisible());
    QVERIFY(ButtonDrive::drive(added->picture(), u"press action"_s));
    QTRY_COMPARE(m_opened, QList<QUrl>{QUrl(kBrokenUrl)});

    QVERIFY(ButtonDrive::drive(added->findChild<QPushButton *>(u"tavvi-library-remove"_s),
                               u"press action"_s));
    // The removed image k2 was the cover, so the cover is cleared along with it.
    QTRY_COMPARE(harness.library->cards().size(), 1);
    QCOMPARE(harness.library->state()->coverKey(), QString());
    QCOMPARE(harness.patches.size(), 3);
}

// Six states in two languages and two brightnesses give 24 rows. The row name, such as
// "30-zh-dark", also becomes the name of the picture file.
void TestTavviLibrary::shots_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("chinese");
    QTest::addColumn<bool>("dark");
    for (const char *name : {"empty", "29-with-cover", "30", "broken", "load-error", "locked"}) {
        for (const bool chinese : {false, true}) {
            for (const bool dark : {false, true}) {
                const QString row = u"%1-%2-%3"_s.arg(QString::fromLatin1(name),
                                                      chinese ? u"zh"_s : u"en"_s,
                                                      dark ? u"dark"_s : u"light"_s);
                QTest::newRow(qPrintable(row)) << QString::fromLatin1(name) << chinese << dark;
            }
        }
    }
}

// Saves a picture of the library in each state for people to look at. Nothing is compared with a
// stored picture; the checks cover the state of the widgets and that the grab is not empty.
void TestTavviLibrary::shots()
{
    QFETCH(QString, name);
    QFETCH(bool, chinese);
    QFETCH(bool, dark);
    // The number of images comes from the row name; "broken", "load-error" and "locked" use two.
    const int count = name == u"empty" ? 0 : name == u"30" ? 30 : name == u"29-with-cover" ? 29 : 2;
    Harness harness(count,
                    name == u"29-with-cover" ? u"k1"_s : QString(),
                    chinese ? AppStrings::chinese() : AppStrings::english(),
                    dark ? VantleBrightness::Dark : VantleBrightness::Light);
    harness.locked = name == u"locked";
    // k1 gets an address that cannot load and k2 a good one, so the picture shows a broken card
    // next to a normal one.
    if (name == u"broken") {
        harness.fixture.service.route("POST", kUrls, [&harness](const RecordedRequest &) {
            return FakeResponse::json(
                {{"urls",
                  {{"k1", kBrokenUrl.toStdString()},
                   {"k2", harness.fixture.service.url(u"/files/k2"_s).toString().toStdString()}}}});
        });
    } else if (name == u"load-error") {
        harness.fixture.service.route(
            "POST", kUrls, FakeResponse::error(500, u"internal"_s, u"Lookup failed"_s));
    }
    harness.make();
    // After a failed lookup the cards have no pictures, so picturesShown() would never become true
    // and the reload button is awaited instead.
    if (name == u"load-error") {
        QTRY_VERIFY(
            harness.library->findChild<QPushButton *>(u"tavvi-library-reload"_s)->isVisible());
    } else {
        QTRY_VERIFY(harness.picturesShown());
    }
    if (name == u"broken") {
        TavviLibraryPicture *picture = harness.library->cards().constFirst()->picture();
        // picturesShown() accepts pictures that loaded and ones that failed, so the failure of the
        // first one is checked here along with its placeholder label.
        QTRY_COMPARE(picture->image()->state(), CachedNetworkImage::State::failed);
        QVERIFY(picture->findChild<QLabel *>(u"tavvi-library-broken"_s));
    }
    QCOMPARE(harness.upload()->isEnabled(), name != u"30" && name != u"locked");
    // A fixed folder under the system's temporary directory, not the one Harness removes, so the
    // pictures are still there after the run.
    const QString folder = QDir::temp().filePath(u"kestrin-shots/tavvi-library"_s);
    QDir().mkpath(folder);
    const QImage shot = harness.window.grab().toImage();
    QVERIFY(!shot.isNull());
    shot.save(QDir(folder).filePath(QString::fromLatin1(QTest::currentDataTag()) + u".png"_s));
}

// Widgets are shown and grabbed here, so a full application is needed, unlike in the test of the
// junctions.
QTEST_MAIN(TestTavviLibrary)
#include "tst_tavvi_library.moc"
