/*
 * Runs Qt Test cases against the image page's state object and the free functions that choose file
 * names, MIME types, save permission and report targets. The table-driven cases call those
 * functions directly. The others build a fixture, install canned service routes and fixture
 * callbacks, then create the state, and set report dialogs or a gallery picker on the state
 * itself. A task started on the state runs through those callbacks, and the test then checks the
 * reference list, hidden keys, flags, notices and recorded requests. Test methods share no data,
 * since each stateful one creates its own fixture.
 */
#include "image_state_fixture.h"

#include "features/image/page/image_report_dialog.h"
#include "features/image/studio_image_names.h"

#include "core/detached_task.h"

#include "platform/photo_library_exception.h"
#include "support/json_compare.h"

#include <QBuffer>
#include <QCoroSignal>
#include <QImage>
#include <QSignalSpy>

using namespace Qt::StringLiterals;
using namespace ImageStudio;

namespace {

// Encodes a small solid red image in memory, so tests that need real image bytes read no file from
// disk. The default is 4 by 3 pixels.
QByteArray encodedImage(const char *format, QSize size = {4, 3})
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return buffer.data();
}

// Builds the URL with standard base64 and no extra parameters. Tests compare this text exactly
// with what the state stores, so its layout has to match the state's own data URLs character for
// character.
QString dataUrl(const QByteArray &bytes, const QString &type = u"image/png"_s)
{
    return u"data:"_s + type + u";base64,"_s + QString::fromLatin1(bytes.toBase64());
}

// Opened by the test: a task that waits on it resumes once open() is called.
class Gate : public QObject
{
    Q_OBJECT

public:
    // A signal is not remembered. A task that starts waiting after this call is not resumed by it,
    // so a test must know that the task is already waiting before it opens the gate.
    void open() { Q_EMIT opened(); }

Q_SIGNALS:
    void opened();
};

// A key of std::nullopt makes a result that can be identified by its URL alone, which is the case
// the generic report flow handles.
ImageGenerationResult result(const QString &url, std::optional<QString> key)
{
    ImageGenerationResult out;
    out.url = url;
    out.storageKey = std::move(key);
    return out;
}

// The name is the part after the last slash, so "gen/a" gives "a". Type, size and URL are the same
// for every reference made here, so two of them differ only through their key.
UploadedReferenceImage reference(const QString &key)
{
    return UploadedReferenceImage{key, u"image/png"_s, key.section(u'/', -1), 0, u"https://x"_s};
}

// Imitates the service's reply to an upload. The type is always image/png and the URL is a remote
// one, so a test can tell whether the state took a value from this reply or from the picked file.
Json uploadAnswer(const QString &key)
{
    return Json{{"key", key},
                {"mimeType", "image/png"},
                {"name", "a.png"},
                {"size", 3},
                {"url", "https://cdn.test/" + key.toStdString()}};
}

} // namespace

// Qt Test runs the private slots in the order they are declared. A slot ending in _data fills the
// table for the slot of the same name, which then runs once per row, so the two names must stay in
// step.
class TestImageMedia : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fileNames_data();
    void fileNames();
    void canSave_data();
    void canSave();
    void mimeTypes_data();
    void mimeTypes();

    void saveReportsARefusedWriter();
    void secondSaveWhileOneRunsIsIgnored();

    void reportTargets();
    void alreadyHiddenImageIsTrueWithoutADialog();
    void hiddenBeforeTheListLoads();
    void cancelledReportChangesNothing();
    void scopeChangeWhileTheDialogIsOpenHidesNothing();
    void reportPrunesResultsBatchesAndReferences();
    void urlOnlyImageGoesThroughTheGenericFlow();

    void referenceLimits_data();
    void referenceLimits();
    void chosenFileIsUploadedAndShownFromItsBytes();
    void sizeLimitBoundary_data();
    void sizeLimitBoundary();
    void notAnImageIsRefused();
    void failedUploadLeavesTheListUnchanged();
    void firstStylingProductStartsItsAnalysis();
    void stylingModelWorksWithAFullList();
    void galleryReferenceRules();
    void toggleAndRemoval();
};

// The rows fix both the order in which name sources are tried and how the extension is found. A
// null string means the source is absent, while a string of spaces means it is present but blank.
void TestImageMedia::fileNames_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("storageKey");
    QTest::addColumn<QString>("mimeType");
    QTest::addColumn<QString>("preferred");
    QTest::addColumn<QString>("expected");
    QTest::newRow("url segment") << u"https://cdn.test/x/cat.webp"_s << QString() << QString()
                                 << QString() << u"cat.webp"_s;
    // The storage key wins over the URL. Its last segment is "Sunset: final", the colon becomes a
    // dash, and the given type adds the extension, which makes "Sunset- final.jpg".
    QTest::newRow("key with refused characters")
        << u"https://cdn.test/a"_s << u"folder/Sunset: final"_s << u"image/jpeg"_s << QString()
        << u"Sunset- final.jpg"_s;
    QTest::newRow("nothing usable")
        << QString() << QString() << QString() << QString() << u"kestrin-image.png"_s;
    // The preferred name already ends in a known extension, so it is kept as written, capitals
    // included, even though the type says PNG.
    QTest::newRow("gallery name kept") << u"https://cdn.test/a"_s << u"k/x"_s << u"image/png"_s
                                       << u"photo.JPG"_s << u"photo.JPG"_s;
    // A preferred name of only spaces counts as missing, so the last segment of the key, "b", is
    // used instead.
    QTest::newRow("blank preferred")
        << u"https://cdn.test/a.png"_s << u"k/b"_s << QString() << u"   "_s << u"b.png"_s;
    // Neighbouring refused characters collapse together: "<>" becomes one dash and the bar with
    // the quote becomes another, giving "a-b-c".
    QTest::newRow("runs become one dash")
        << QString() << QString() << QString() << u"a<>b|\"c"_s << u"a-b-c.png"_s;
    // A preferred name is not split at slashes as a key is. The three slashes are one run of
    // refused characters and leave a single dash, which still counts as a usable name.
    QTest::newRow("only refused characters")
        << QString() << QString() << QString() << u"///"_s << u"-.png"_s;
    // The preferred name and the last segment of the key are both blank once trimmed, so the
    // default name is used.
    QTest::newRow("only spaces after trimming")
        << QString() << u"k/ "_s << QString() << u" "_s << u"kestrin-image.png"_s;
    // For a data URL the extension comes from the type in its header, and the name falls back to
    // the default.
    QTest::newRow("inline jpeg") << u"data:image/jpeg;base64,AAAA"_s << QString() << QString()
                                 << QString() << u"kestrin-image.jpg"_s;
    // The payload contains a slash on purpose. Splitting this URL like a normal path would yield
    // "BB" as the name.
    QTest::newRow("inline webp") << u"data:image/webp;base64,AA/BB"_s << QString() << QString()
                                 << QString() << u"kestrin-image.webp"_s;
    QTest::newRow("heic type") << u"https://cdn.test/p"_s << QString() << u"IMAGE/HEIC"_s
                               << QString() << u"p.heic"_s;
    // A type with no known extension is passed over, not treated as an error. The URL has no
    // extension either, so the name ends in .png.
    QTest::newRow("unknown type falls to the url")
        << u"https://cdn.test/p"_s << QString() << u"image/tiff"_s << QString() << u"p.png"_s;
    QTest::newRow("extension ignoring case")
        << u"https://cdn.test/P.HEIF"_s << QString() << QString() << QString() << u"P.HEIF"_s;
}

void TestImageMedia::fileNames()
{
    QFETCH(QString, url);
    QFETCH(QString, storageKey);
    QFETCH(QString, mimeType);
    QFETCH(QString, preferred);
    QFETCH(QString, expected);
    // Tests isNull() and not isEmpty(), so that only a truly absent value becomes std::nullopt.
    // Blank text such as "   " reaches the function as a real value and exercises its trimming.
    const auto orNone = [](const QString &text) {
        return text.isNull() ? std::nullopt : std::optional<QString>(text);
    };
    QCOMPARE(studioImageFilename(url, orNone(storageKey), orNone(mimeType), orNone(preferred)),
             expected);
}

// Web addresses, the service's own /api/ path and inline images can be saved. An inline URL
// depends on its type too: the text/plain row has the same form as the PNG row and is still
// refused.
void TestImageMedia::canSave_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("expected");
    QTest::newRow("https") << u"https://cdn.test/a.png"_s << true;
    QTest::newRow("http") << u"http://cdn.test/a.png"_s << true;
    QTest::newRow("service path") << u"/api/media/files/a.png"_s << true;
    QTest::newRow("inline png") << u"data:image/png;base64,AAAA"_s << true;
    QTest::newRow("inline text") << u"data:text/plain;base64,AAAA"_s << false;
    QTest::newRow("file") << u"file:///tmp/a.png"_s << false;
    QTest::newRow("blob") << u"blob:https://x/1"_s << false;
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("relative") << u"a.png"_s << false;
}

void TestImageMedia::canSave()
{
    QFETCH(QString, url);
    QFETCH(bool, expected);
    QCOMPARE(canSaveStudioImage(url), expected);
}

// The picker's type is used when it names an image. Otherwise the file extension decides, ignoring
// case, and a missing or unlisted extension gives image/png.
void TestImageMedia::mimeTypes_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("pickerType");
    QTest::addColumn<QString>("expected");
    QTest::newRow("heic by name") << u"IMG_1.HEIC"_s << QString() << u"image/heic"_s;
    QTest::newRow("no extension") << u"scan"_s << QString() << u"image/png"_s;
    QTest::newRow("jpeg") << u"a.JPEG"_s << QString() << u"image/jpeg"_s;
    QTest::newRow("jpg") << u"a.jpg"_s << QString() << u"image/jpeg"_s;
    QTest::newRow("webp") << u"a.webp"_s << QString() << u"image/webp"_s;
    QTest::newRow("other") << u"a.gif"_s << QString() << u"image/png"_s;
    QTest::newRow("picker type wins") << u"a.jpg"_s << u"image/webp"_s << u"image/webp"_s;
    // A generic binary type says nothing about the image, so the .jpg extension decides and the
    // result is image/jpeg.
    QTest::newRow("picker non-image")
        << u"a.jpg"_s << u"application/octet-stream"_s << u"image/jpeg"_s;
}

void TestImageMedia::mimeTypes()
{
    QFETCH(QString, name);
    QFETCH(QString, pickerType);
    QFETCH(QString, expected);
    const std::optional<QString> type =
        pickerType.isNull() ? std::nullopt : std::optional<QString>(pickerType);
    QCOMPARE(imageMimeType(name, type), expected);
}

// A writer that throws must end in one error notice and a cleared saving flag. The notice carries
// a general message, not the text of the exception.
void TestImageMedia::saveReportsARefusedWriter()
{
    ImageStateFixture fixture;
    fixture.writeToPhotoLibrary = [](QByteArray, QString) -> QCoro::Task<> {
        throw PhotoLibraryException(PhotoLibraryException::Reason::accessDenied,
                                    u"Photo library access was denied."_s);
        // This line is never reached, but it makes the lambda a coroutine. Without it the
        // exception would leave at the call itself, instead of being held in the task and thrown
        // where the task is awaited.
        co_return;
    };
    auto state = fixture.loadedState();
    QSignalSpy notices(state.get(), &ImageCreationPageState::noticeRequested);
    awaitTask(state->saveImageToGallery(dataUrl(encodedImage("PNG")), u"a.png"_s));
    QCOMPARE(notices.size(), 1);
    QCOMPARE(notices.at(0).at(0).toString(), u"Could not save the image. Please try again."_s);
    QCOMPARE(notices.at(0).at(1).value<AppToastTone>(), AppToastTone::error);
    QVERIFY(!state->savingImage());
}

// The first save is held open inside the writer while a second one is attempted. The second must
// return at once, write nothing and show no notice, leaving the first to finish normally.
void TestImageMedia::secondSaveWhileOneRunsIsIgnored()
{
    ImageStateFixture fixture;
    Gate gate;
    QList<std::pair<QString, QByteArray>> writes;
    fixture.writeToPhotoLibrary = [&gate, &writes](QByteArray bytes,
                                                   QString name) -> QCoro::Task<> {
        writes.append({name, bytes});
        co_await qCoro(&gate, &Gate::opened);
    };
    auto state = fixture.loadedState();
    QSignalSpy notices(state.get(), &ImageCreationPageState::noticeRequested);
    const QByteArray png = encodedImage("PNG");
    // Started detached because the writer does not finish until the gate opens. Awaiting this save
    // here would block the test before it could reach gate.open().
    runDetached(state->saveImageToGallery(dataUrl(png), u"first.png"_s));
    // Once the write is seen here, the writer has also gone on to wait at the gate, because no
    // event loop turn lies between its two steps. Opening the gate earlier could lose the signal.
    QTRY_COMPARE(writes.size(), 1);
    QVERIFY(state->savingImage());
    // This await finishes while the gate is still closed, which shows that the ignored save does
    // not queue behind the running one.
    awaitTask(state->saveImageToGallery(dataUrl(png), u"second.png"_s));
    QCOMPARE(writes.size(), 1);
    QCOMPARE(writes.at(0).first, u"first.png"_s);
    QCOMPARE(writes.at(0).second, png);
    gate.open();
    QTRY_VERIFY(!state->savingImage());
    // One notice for two calls: the finished save reports success and the ignored one stays
    // silent.
    QCOMPARE(notices.size(), 1);
    QCOMPARE(notices.at(0).at(0).toString(), u"Image saved"_s);
    QCOMPARE(notices.at(0).at(1).value<AppToastTone>(), AppToastTone::success);
}

// The flag says whether the first argument is a storage key or a URL. A stored image is hidden
// under its key with the prefix "media:". An image known by URL has no storage keys but still
// needs a visibility key, or it could not be hidden.
void TestImageMedia::reportTargets()
{
    const ContentReportTarget stored = imageReportTarget(u"gen/a"_s, true);
    QCOMPARE(stored.surface, u"image_result"_s);
    QCOMPARE(stored.reference, u"image_generation"_s);
    QCOMPARE_JSON(stored.content, (Json{{"storage_key", "gen/a"}}));
    QCOMPARE(stored.storageKeys, QStringList{u"gen/a"_s});
    QVERIFY(stored.visibilityKeys().contains(u"media:gen/a"_s));
    const ContentReportTarget byUrl = imageReportTarget(u"https://x/a.png"_s, false);
    QCOMPARE(byUrl.reference, u"generated-image"_s);
    QCOMPARE_JSON(byUrl.content, (Json{{"url", "https://x/a.png"}}));
    QVERIFY(byUrl.storageKeys.isEmpty());
    QVERIFY(!byUrl.visibilityKeys().isEmpty());
}

void TestImageMedia::alreadyHiddenImageIsTrueWithoutADialog()
{
    ImageStateFixture fixture;
    fixture.session.service.route("GET",
                                  "/api/content-reports",
                                  FakeResponse::json({{"keys", Json::array({"media:gen/old"})}}));
    auto state = fixture.loadedState();
    // Waiting matters here. reportImage() also returns true without a dialog while the list is
    // still loading, so an early call would pass for the wrong reason.
    QTRY_VERIFY(state->reportedContent()->isLoaded());
    // Both dialogs raise the same counter, so zero proves that neither was opened.
    int dialogs = 0;
    state->setImageReportDialogs(
        [&dialogs](QString) -> QCoro::Task<std::optional<bool>> {
            ++dialogs;
            co_return true;
        },
        [&dialogs](ContentReportTarget) -> QCoro::Task<bool> {
            ++dialogs;
            co_return true;
        });
    QVERIFY(awaitTask(state->reportImage(u"gen/old"_s)));
    QCOMPARE(dialogs, 0);
    // The control case: a key that is not in the hidden list does open a dialog, which shows that
    // the counter works.
    QVERIFY(awaitTask(state->reportImage(u"gen/new"_s)));
    QCOMPARE(dialogs, 1);
}

// Until the list of hidden keys has arrived, an image is treated as already hidden: the report
// succeeds and no dialog opens. The state is started without waiting, and the first check confirms
// that the list is still missing.
void TestImageMedia::hiddenBeforeTheListLoads()
{
    ImageStateFixture fixture;
    auto state = fixture.makeState();
    state->start();
    QVERIFY(!state->reportedContent()->isLoaded());
    int dialogs = 0;
    state->setImageReportDialogs(
        [&dialogs](QString) -> QCoro::Task<std::optional<bool>> {
            ++dialogs;
            co_return true;
        },
        {});
    QVERIFY(awaitTask(state->reportImage(u"gen/any"_s)));
    QCOMPARE(dialogs, 0);
}

// An empty optional from the dialog means the user backed out. The report then returns false and
// leaves references, hidden keys and notices untouched.
void TestImageMedia::cancelledReportChangesNothing()
{
    ImageStateFixture fixture;
    auto state = fixture.loadedState();
    QTRY_VERIFY(state->reportedContent()->isLoaded());
    state->setReferences({reference(u"gen/a"_s)});
    state->setImageReportDialogs(
        [](QString) -> QCoro::Task<std::optional<bool>> { co_return std::nullopt; }, {});
    QSignalSpy notices(state.get(), &ImageCreationPageState::noticeRequested);
    QVERIFY(!awaitTask(state->reportImage(u"gen/a"_s)));
    QCOMPARE(state->references().size(), 1);
    QVERIFY(state->reportedContent()->hiddenKeys().isEmpty());
    QCOMPARE(notices.size(), 0);
}

// The dialog signs the user out before it answers yes. The answer belongs to a session that has
// ended, so reportImage() must notice the change after its wait, return false and hide nothing.
void TestImageMedia::scopeChangeWhileTheDialogIsOpenHidesNothing()
{
    ImageStateFixture fixture;
    auto state = fixture.loadedState();
    QTRY_VERIFY(state->reportedContent()->isLoaded());
    state->setReferences({reference(u"gen/a"_s)});
    AuthSessionController *session = fixture.session.controller.get();
    state->setImageReportDialogs(
        [session](QString) -> QCoro::Task<std::optional<bool>> {
            QCoro::Task<> leaving = session->signOut();
            co_await std::move(leaving);
            co_return true;
        },
        {});
    QVERIFY(!awaitTask(state->reportImage(u"gen/a"_s)));
    QCOMPARE(state->references().size(), 1);
    QVERIFY(!state->reportedContent()->hiddenKeys().contains(u"media:gen/a"_s));
}

// The dialog for stored images only returns an answer here, so hiding the key, dropping the
// matching reference and showing the notice are all work of the state.
void TestImageMedia::reportPrunesResultsBatchesAndReferences()
{
    ImageStateFixture fixture;
    auto state = fixture.loadedState();
    QTRY_VERIFY(state->reportedContent()->isLoaded());
    state->setReferences({reference(u"gen/a"_s), reference(u"gen/b"_s)});
    QString askedFor;
    state->setImageReportDialogs(
        [&askedFor](QString key) -> QCoro::Task<std::optional<bool>> {
            askedFor = key;
            co_return true;
        },
        {});
    const QList<ImageGenerationResult> results{result(u"https://x/a"_s, u"gen/a"_s),
                                               result(u"https://x/b"_s, u"gen/b"_s)};
    QCOMPARE(state->visibleResults(results).size(), 2);
    QSignalSpy notices(state.get(), &ImageCreationPageState::noticeRequested);
    QVERIFY(awaitTask(state->reportImage(u"gen/a"_s)));
    QCOMPARE(askedFor, u"gen/a"_s);
    QVERIFY(state->reportedContent()->hiddenKeys().contains(u"media:gen/a"_s));
    // visibleResults() filters the list it is given against the hidden keys. The same two results
    // gave two entries before the report and give only "gen/b" now, while the caller's list is
    // unchanged.
    const QList<ImageGenerationResult> visible = state->visibleResults(results);
    QCOMPARE(visible.size(), 1);
    QCOMPARE(visible.at(0).storageKey, u"gen/b"_s);
    QCOMPARE(state->references().size(), 1);
    QCOMPARE(state->references().at(0).storageKey, u"gen/b"_s);
    QCOMPARE(state->historyPage(), 0);
    QCOMPARE(notices.size(), 1);
    QCOMPARE(notices.at(0).at(0).toString(), u"Report submitted for safety review."_s);
    QCOMPARE(notices.at(0).at(1).value<AppToastTone>(), AppToastTone::info);
}

// Passing false marks the argument as a URL. The report then goes to the second dialog, which
// receives the whole target and does the hiding, and the dialog for stored images stays closed.
void TestImageMedia::urlOnlyImageGoesThroughTheGenericFlow()
{
    ImageStateFixture fixture;
    auto state = fixture.loadedState();
    QTRY_VERIFY(state->reportedContent()->isLoaded());
    int stored = 0;
    std::optional<ContentReportTarget> generic;
    ReportedContentController *controller = state->reportedContent();
    state->setImageReportDialogs(
        [&stored](QString) -> QCoro::Task<std::optional<bool>> {
            ++stored;
            co_return true;
        },
        [&generic, controller](ContentReportTarget target) -> QCoro::Task<bool> {
            generic = target;
            // The generic flow hides the keys itself.
            QCoro::Task<> hiding = controller->hide(target.visibilityKeys());
            co_await std::move(hiding);
            co_return true;
        });
    const QString url = dataUrl(encodedImage("PNG"));
    QSignalSpy notices(state.get(), &ImageCreationPageState::noticeRequested);
    QVERIFY(awaitTask(state->reportImage(url, false)));
    QCOMPARE(stored, 0);
    QVERIFY(generic);
    QCOMPARE(generic->reference, u"generated-image"_s);
    QCOMPARE_JSON(generic->content, (Json{{"url", url}}));
    // The result has no storage key, so it can only be filtered out by a visibility key derived
    // from its URL.
    QVERIFY(state->visibleResults({result(url, std::nullopt)}).isEmpty());
    // The generic flow shows its own confirmation.
    QCOMPARE(notices.size(), 0);
}

// The scenario is stored as a plain int and cast back in the test. For the icon scenario the model
// matters too: "studio" takes four references and "lite" takes none.
void TestImageMedia::referenceLimits_data()
{
    QTest::addColumn<int>("scenario");
    QTest::addColumn<QString>("model");
    QTest::addColumn<int>("limit");
    QTest::newRow("text to image") << int(ImageScenario::textToImage) << u"studio"_s << 10;
    QTest::newRow("product reshoot") << int(ImageScenario::productReshoot) << u"studio"_s << 10;
    QTest::newRow("expand") << int(ImageScenario::expandImage) << u"studio"_s << 1;
    QTest::newRow("vary") << int(ImageScenario::varyImage) << u"studio"_s << 1;
    QTest::newRow("icon with references") << int(ImageScenario::iconMaker) << u"studio"_s << 4;
    QTest::newRow("icon without") << int(ImageScenario::iconMaker) << u"lite"_s << 0;
    QTest::newRow("merch") << int(ImageScenario::brandMerch) << u"studio"_s << 4;
    QTest::newRow("styling") << int(ImageScenario::virtualStyling) << u"studio"_s << 4;
}

void TestImageMedia::referenceLimits()
{
    QFETCH(int, scenario);
    QFETCH(QString, model);
    QFETCH(int, limit);
    ImageStateFixture fixture;
    fixture.session.service.route(
        "POST", "/api/media/uploads", FakeResponse::json(uploadAnswer(u"uploads/new"_s)));
    int picks = 0;
    fixture.pickReference = [&picks]() -> QCoro::Task<std::optional<PickedReferenceImage>> {
        ++picks;
        co_return PickedReferenceImage{encodedImage("PNG"), u"a.png"_s, u"image/png"_s};
    };
    auto state = fixture.loadedState();
    state->selectScenario(ImageScenario(scenario));
    state->selectModel(model);
    QCOMPARE(state->referenceLimit(), limit);
    // Fills the list to exactly its limit. For a limit of 4 the keys are gen/0 to gen/3, and for a
    // limit of 0 an empty list is already full.
    QList<UploadedReferenceImage> full;
    for (int i = 0; i < limit; ++i)
        full.append(reference(u"gen/%1"_s.arg(i)));
    state->setReferences(full);
    awaitTask(state->chooseReference());
    // The limit is checked before the picker opens, so the user is not asked for a file that could
    // not be added.
    QCOMPARE(picks, 0);
    awaitTask(state->chooseGalleryReference());
    QCOMPARE(state->references(), full);
    // Skipped for a limit of 0, where mid(0, -1) would mean the whole list and not one entry
    // fewer. With a limit of 4, three entries stay and the upload becomes the fourth.
    if (limit > 0) {
        // One below the limit takes one more, from a file.
        state->setReferences(full.mid(0, limit - 1));
        awaitTask(state->chooseReference());
        QCOMPARE(picks, 1);
        QCOMPARE(state->references().size(), limit);
        QCOMPARE(state->references().last().storageKey, u"uploads/new"_s);
    }
}

// The new reference combines two sources: its key comes from the service's reply, and its URL is
// built from the picked bytes and their type. The reply says image/png, so finding image/heic in
// the URL shows that the picked type was used.
void TestImageMedia::chosenFileIsUploadedAndShownFromItsBytes()
{
    ImageStateFixture fixture;
    fixture.session.service.route(
        "POST", "/api/media/uploads", FakeResponse::json(uploadAnswer(u"uploads/heic"_s)));
    const QByteArray bytes("heic-bytes");
    fixture.pickReference = [bytes]() -> QCoro::Task<std::optional<PickedReferenceImage>> {
        co_return PickedReferenceImage{bytes, u"IMG_1.HEIC"_s, imageMimeType(u"IMG_1.HEIC"_s, {})};
    };
    auto state = fixture.loadedState();
    // Taken as a baseline because loading the state may already have requested the gallery. Only
    // the difference after the upload counts.
    const qsizetype galleryLoads = fixture.requestCount("GET", "/api/media/artifacts");
    awaitTask(state->chooseReference());
    const QList<RecordedRequest> uploads =
        fixture.session.service.requests("POST", "/api/media/uploads");
    QCOMPARE(uploads.size(), 1);
    QCOMPARE(uploads.at(0).formParts.at(0).contentType, QByteArray("image/heic"));
    QCOMPARE(uploads.at(0).formParts.at(0).fileName, u"IMG_1.HEIC"_s);
    QCOMPARE(state->references().size(), 1);
    const UploadedReferenceImage &added = state->references().at(0);
    QCOMPARE(added.storageKey, u"uploads/heic"_s);
    QCOMPARE(added.url, dataUrl(bytes, u"image/heic"_s));
    QVERIFY(!state->uploadingReference());
    QVERIFY(!state->pickingReference());
    // The gallery was refreshed so that the upload is listed.
    QCOMPARE(fixture.requestCount("GET", "/api/media/artifacts"), galleryLoads + 1);
}

// The limit is inclusive: 15 * 1024 * 1024 is 15,728,640 bytes and is accepted, and 15,728,641 is
// refused.
void TestImageMedia::sizeLimitBoundary_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("exactly 15 MiB") << qint64(15 * 1024 * 1024) << true;
    QTest::newRow("one byte more") << qint64(15 * 1024 * 1024 + 1) << false;
}

void TestImageMedia::sizeLimitBoundary()
{
    QFETCH(qint64, size);
    QFETCH(bool, accepted);
    ImageStateFixture fixture;
    fixture.session.service.route(
        "POST", "/api/media/uploads", FakeResponse::json(uploadAnswer(u"uploads/big"_s)));
    fixture.pickReference = [size]() -> QCoro::Task<std::optional<PickedReferenceImage>> {
        // The filler bytes are not a real image. The declared type is an image type, so the size
        // alone separates the two rows.
        co_return PickedReferenceImage{QByteArray(size, 'x'), u"big.png"_s, u"image/png"_s};
    };
    auto state = fixture.loadedState();
    awaitTask(state->chooseReference());
    QCOMPARE(fixture.requestCount("POST", "/api/media/uploads"), accepted ? 1 : 0);
    QCOMPARE(state->references().size(), accepted ? 1 : 0);
    QCOMPARE(state->error().value_or(QString()),
             accepted ? QString() : u"Images cannot exceed 15 MiB."_s);
}

// The declared type is enough to refuse the file before any request is sent. The picking flag must
// be cleared on this early exit too, as on a normal one.
void TestImageMedia::notAnImageIsRefused()
{
    ImageStateFixture fixture;
    fixture.pickReference = []() -> QCoro::Task<std::optional<PickedReferenceImage>> {
        co_return PickedReferenceImage{QByteArray("%PDF"), u"a.pdf"_s, u"application/pdf"_s};
    };
    auto state = fixture.loadedState();
    awaitTask(state->chooseReference());
    QCOMPARE(state->error(), u"Choose an image file."_s);
    QCOMPARE(fixture.requestCount("POST", "/api/media/uploads"), 0);
    QVERIFY(!state->pickingReference());
}

// A failed upload must add no entry and drop none. The message from the service's error reply is
// shown as the error, and the uploading flag is reset.
void TestImageMedia::failedUploadLeavesTheListUnchanged()
{
    ImageStateFixture fixture;
    fixture.session.service.route(
        "POST", "/api/media/uploads", FakeResponse::error(500, u"boom"_s, u"Upload broke"_s));
    fixture.pickReference = []() -> QCoro::Task<std::optional<PickedReferenceImage>> {
        co_return PickedReferenceImage{encodedImage("PNG"), u"a.png"_s, u"image/png"_s};
    };
    auto state = fixture.loadedState();
    state->setReferences({reference(u"gen/kept"_s)});
    awaitTask(state->chooseReference());
    QCOMPARE(state->references().size(), 1);
    QCOMPARE(state->references().at(0).storageKey, u"gen/kept"_s);
    QCOMPARE(state->error(), u"Upload broke"_s);
    QVERIFY(!state->uploadingReference());
}

void TestImageMedia::firstStylingProductStartsItsAnalysis()
{
    ImageStateFixture fixture;
    FakeService &service = fixture.session.service;
    service.route("POST", "/api/media/uploads", FakeResponse::json(uploadAnswer(u"uploads/p"_s)));
    service.route("POST", "/api/media/analyze", FakeResponse::json({{"id", "an-1"}}));
    // The analysis keeps answering "running", so it does not complete during the test and the
    // count below covers only started analyses.
    service.route("GET", "/api/media/analyze/*", FakeResponse::json({{"status", "running"}}));
    fixture.pickReference = []() -> QCoro::Task<std::optional<PickedReferenceImage>> {
        co_return PickedReferenceImage{encodedImage("PNG"), u"p.png"_s, u"image/png"_s};
    };
    auto state = fixture.loadedState();
    state->selectScenario(ImageScenario::virtualStyling);
    awaitTask(state->chooseReference());
    fixture.settleRequests();
    QCOMPARE(fixture.requestCount("POST", "/api/media/analyze"), 1);
    // With exceptions turned off, a malformed body gives a discarded value instead of a parse
    // exception.
    const Json body = Json::parse(
        service.requests("POST", "/api/media/analyze").at(0).body.toStdString(), nullptr, false);
    QCOMPARE(body.value("purpose", ""), "virtual_styling_product");
    // The second product, from the gallery, starts none.
    state->setGalleryPicker([state = state.get()]() -> QCoro::Task<std::optional<ImageArtifact>> {
        co_return state->artifacts().at(0);
    });
    awaitTask(state->chooseGalleryReference());
    // Lets outstanding requests finish before counting again. Otherwise a wrongly started second
    // analysis might not have been recorded yet.
    fixture.settleRequests();
    QCOMPARE(state->references().size(), 2);
    QCOMPARE(fixture.requestCount("POST", "/api/media/analyze"), 1);
}

// Passing true picks the styling model, which is kept in the settings and not in the reference
// list. The four products that fill the list therefore neither block the choice nor change.
void TestImageMedia::stylingModelWorksWithAFullList()
{
    ImageStateFixture fixture;
    FakeService &service = fixture.session.service;
    service.route("POST", "/api/media/analyze", FakeResponse::json({{"id", "an-1"}}));
    service.route("GET", "/api/media/analyze/*", FakeResponse::json({{"status", "running"}}));
    auto state = fixture.loadedState();
    state->selectScenario(ImageScenario::virtualStyling);
    const QList<UploadedReferenceImage> full{
        reference(u"p/1"_s), reference(u"p/2"_s), reference(u"p/3"_s), reference(u"p/4"_s)};
    state->setReferences(full);
    state->setGalleryPicker([state = state.get()]() -> QCoro::Task<std::optional<ImageArtifact>> {
        co_return state->artifacts().at(1);
    });
    awaitTask(state->chooseGalleryReference(true));
    QCOMPARE(state->references(), full);
    QVERIFY(state->settings().stylingModelReference);
    QCOMPARE(state->settings().stylingModelReference->storageKey, u"gallery/b.png"_s);
    // Checked before requests are settled: the assessment reads "checking" as soon as the choice
    // is made, without waiting for a final answer from the service.
    QCOMPARE(state->settings().stylingModelAssessment, u"checking"_s);
    fixture.settleRequests();
    const Json body = Json::parse(
        service.requests("POST", "/api/media/analyze").at(0).body.toStdString(), nullptr, false);
    // The purpose separates this analysis from the one for a product, which uses the same address.
    QCOMPARE(body.value("purpose", ""), "virtual_styling_model");
}

void TestImageMedia::galleryReferenceRules()
{
    ImageStateFixture fixture;
    auto state = fixture.loadedState();
    // The picker reads this variable each time it opens, so the test changes what will be chosen
    // without installing another picker.
    std::optional<ImageArtifact> next;
    int opened = 0;
    state->setGalleryPicker([&next, &opened]() -> QCoro::Task<std::optional<ImageArtifact>> {
        ++opened;
        // A copy: QCoro may move from what co_return is given.
        const std::optional<ImageArtifact> chosen = next;
        co_return chosen;
    });
    // Nothing chosen changes nothing.
    awaitTask(state->chooseGalleryReference());
    QCOMPARE(opened, 1);
    QVERIFY(state->references().isEmpty());
    next = state->artifacts().at(0);
    awaitTask(state->chooseGalleryReference());
    QCOMPARE(state->references().size(), 1);
    QCOMPARE(state->references().at(0), state->artifacts().at(0).reference());
    // Already a reference: unchanged.
    awaitTask(state->chooseGalleryReference());
    QCOMPARE(state->references().size(), 1);
    // A full list opens no picker.
    state->selectScenario(ImageScenario::expandImage);
    state->setReferences({reference(u"gen/old"_s)});
    awaitTask(state->chooseGalleryReference());
    // The three openings are the empty choice, the first addition and the duplicate. A duplicate
    // is only recognised after choosing, whereas a full list is refused before the picker opens.
    QCOMPARE(opened, 3);
    state->setReferences({});
    awaitTask(state->chooseGalleryReference());
    QCOMPARE(state->references().size(), 1);
}

void TestImageMedia::toggleAndRemoval()
{
    ImageStateFixture fixture;
    auto state = fixture.loadedState();
    // This scenario takes one reference, so a single toggle fills the list.
    state->selectScenario(ImageScenario::expandImage);
    const ImageArtifact a = state->artifacts().at(0);
    const ImageArtifact b = state->artifacts().at(1);
    QVERIFY(state->canToggleGalleryReference(a));
    state->toggleGalleryReference(a);
    QCOMPARE(state->references().size(), 1);
    // Full: b is not offered, a can still be taken out.
    QVERIFY(!state->canToggleGalleryReference(b));
    QVERIFY(state->canToggleGalleryReference(a));
    // The toggle checks the limit itself, so a call for an image that is not offered leaves the
    // list as it was.
    state->toggleGalleryReference(b);
    QCOMPARE(state->references().at(0).storageKey, a.storageKey);
    state->toggleGalleryReference(a);
    QVERIFY(state->references().isEmpty());

    state->selectScenario(ImageScenario::textToImage);
    state->setReferences({reference(u"r/0"_s), reference(u"r/1"_s), reference(u"r/2"_s)});
    // Later entries move up: after index 1 is removed, "r/2" is found at index 1. An index past
    // the end, such as 5 below, is ignored.
    state->removeReference(1);
    QCOMPARE(state->references().size(), 2);
    QCOMPARE(state->references().at(1).storageKey, u"r/2"_s);
    state->removeReference(5);
    QCOMPARE(state->references().size(), 2);
}

// Supplies main() with an application object, whose event loop the coroutines and the QTRY checks
// rely on. The moc include must follow because classes in this source file use Q_OBJECT.
QTEST_MAIN(TestImageMedia)
#include "tst_image_media.moc"
