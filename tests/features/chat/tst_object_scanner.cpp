/*
 * Tests the object scanner from reading a recognition answer up to the whole page, with a fake
 * camera and a faked service in place of device and network. In the state tests a capture runs
 * from the fake camera through the recognition callback into the label slots, and ScannerFixture
 * holds all of these together. Cases that hold the camera's initialisation keep the start task
 * aside, act in the meantime, then release it and await the task. The page tests build their own
 * camera, lifecycle and answers, and click the real widgets.
 */
#include "chat_service_fixture.h"

#include "features/chat/scanner/captured_object_image.h"
#include "features/chat/scanner/object_recognition_details_sheet.h"
#include "features/chat/scanner/object_recognition_label_slots.h"
#include "features/chat/scanner/object_recognition_labels_overlay.h"
#include "features/chat/scanner/object_recognition_result.h"
#include "features/chat/scanner/object_scanner_page.h"
#include "features/chat/scanner/object_scanner_state.h"

#include "platform/camera/fake_camera_backend.h"

#include "core/app_lifecycle.h"
#include "core/format_exception.h"
#include "core/strings/app_strings.h"
#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"

#include "platform/navigation/app_navigator.h"

#include "support/dev_service/chat.h"
#include "support/dev_service_fixtures.h"
#include "support/test_paths.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;
using Failure = ObjectScannerState::Failure;

namespace {

// The smallest complete result: title and summary are the two fields that reading insists on, the
// others stay absent.
ObjectRecognitionResult titled(const QString &title)
{
    ObjectRecognitionResult result;
    result.title = title;
    result.summary = u"A thing"_s;
    return result;
}

ObjectRecognitionLabelEntry entryOf(const QString &title)
{
    return ObjectRecognitionLabelEntry{titled(title), CapturedObjectImage{"x", u"image/jpeg"_s}};
}

// A scanner state on a fake camera whose recognitions answer with the queued titles.
struct ScannerFixture
{
    // Takes a copy of the behaviour, so later changes must go through camera.behaviour().
    explicit ScannerFixture(FakeCameraBackend::Behaviour behaviour = {})
        : camera(std::move(behaviour))
    {
        // The test drives the lifecycle alone, not the offscreen window's activation.
        QObject::disconnect(qGuiApp, nullptr, &lifecycle, nullptr);
        // Set before the state exists, so the scanner begins in the foreground whatever the test
        // platform reports.
        lifecycle.setStateForTesting(AppLifecycle::State::resumed);
        state = std::make_unique<ObjectScannerState>(
            camera,
            [this](QByteArray bytes,
                   QString mimeType,
                   QString locale) -> QCoro::Task<ObjectRecognitionResult> {
                // What was sent is recorded before the outcome is decided, so a failing
                // recognition still shows up in these lists.
                sentSizes.append(bytes.size());
                sentTypes.append(mimeType);
                sentLocales.append(locale);
                // An empty queue plays a broken answer; a test that wants labels must queue one
                // title per capture.
                if (answers.isEmpty())
                    throw FormatException(u"Object recognition response is invalid."_s);
                co_return titled(answers.takeFirst());
            },
            lifecycle);
    }

    // Brings the camera up by calling the state directly, without start(), for tests that need a
    // running camera as their starting point.
    void open()
    {
        awaitTask(state->initializeCamera());
        QVERIFY(state->hasInitializedCamera());
    }

    FakeCameraBackend camera;
    AppLifecycle lifecycle;
    QStringList answers;
    QList<qsizetype> sentSizes;
    QStringList sentTypes;
    QStringList sentLocales;
    // Declared last and so destroyed first, while the camera, the lifecycle and the lists that its
    // callback writes to still exist.
    std::unique_ptr<ObjectScannerState> state;
};

} // namespace

class TestObjectScanner : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void resultReading_data();
    void resultReading();
    void incompleteResultFails_data();
    void incompleteResultFails();
    void labelSlotsKeepTwoTitles();
    void capturedMimeType_data();
    void capturedMimeType();
    void detailRowsOnlyForPresentValues();
    void overlayPlacesChipsBySlot_data();
    void overlayPlacesChipsBySlot();
    void recognizeObjectSendsDataUrl();
    void recognizeObjectRejectsInvalidAnswer();
    void cameraStartFailures_data();
    void cameraStartFailures();
    void frontOnlyCameraIsUsed();
    void backgroundDuringStartDropsTheController();
    void retryTwiceKeepsOnlyTheLaterCamera();
    void torchIsOffAfterReturn();
    void lifecycleTable_data();
    void lifecycleTable();
    void captureSizeLimit_data();
    void captureSizeLimit();
    void shutterWhileStartingDoesNothing();
    void failedRecognitionIsSilent();
    void disposedStateDropsLateResults();
    void pageShowsLabelsAndToast();
    void developmentServiceVariesTheTitles();
    void screenshots_data();
    void screenshots();
};

void TestObjectScanner::resultReading_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("brand");
    QTest::addColumn<QStringList>("colors");
    // Outer spaces go from the title as well: resultReading expects Mug in each row.
    QTest::newRow("trimmed brand")
        << QByteArray(R"({"title":" Mug ","summary":"s","brand":" Acme "})") << u"Acme"_s
        << QStringList{};
    // A brand of spaces counts as absent, not as an empty text.
    QTest::newRow("blank brand absent")
        << QByteArray(R"({"title":"Mug","summary":"s","brand":"   "})") << QString()
        << QStringList{};
    // Optional fields are read leniently: a text where a list belongs gives no colours, not a
    // failure.
    QTest::newRow("colors as text") << QByteArray(R"({"title":"Mug","summary":"s","colors":"red"})")
                                    << QString() << QStringList{};
    // Of the three entries the number and the blank one are dropped, and red stays.
    QTest::newRow("mixed colors") << QByteArray(
                                         R"({"title":"Mug","summary":"s","colors":["red",3," "]})")
                                  << QString() << QStringList{u"red"_s};
}

void TestObjectScanner::resultReading()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, brand);
    QFETCH(QStringList, colors);
    const ObjectRecognitionResult result = ObjectRecognitionResult::fromJson(*parseJson(json));
    QCOMPARE(result.title, u"Mug"_s);
    QCOMPARE(result.brand.value_or(QString()), brand);
    // value_or alone could not tell an absent brand from an empty one, so presence is checked by
    // itself.
    QCOMPARE(result.brand.has_value(), !brand.isEmpty());
    QCOMPARE(result.colors, colors);
}

// Unlike the optional fields, title and summary must be there. A blank title counts as missing,
// and the number 4 is not turned into text.
void TestObjectScanner::incompleteResultFails_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::newRow("title of spaces") << QByteArray(R"({"title":"   ","summary":"s"})");
    QTest::newRow("no summary") << QByteArray(R"({"title":"Mug"})");
    QTest::newRow("title a number") << QByteArray(R"({"title":4,"summary":"s"})");
}

void TestObjectScanner::incompleteResultFails()
{
    QFETCH(QByteArray, json);
    try {
        ObjectRecognitionResult::fromJson(*parseJson(json));
        QFAIL("an incomplete result was read");
    } catch (const FormatException &failure) {
        QCOMPARE(failure.message(), u"Object recognition result is incomplete."_s);
    }
}

// Traces the two slots. Mug takes slot 0; the second mug matches it despite case and spaces and
// replaces it in place; Pen takes slot 1; Lamp, a third title, goes over Mug in slot 0, so slot 1
// is next.
void TestObjectScanner::labelSlotsKeepTwoTitles()
{
    ObjectRecognitionLabelSlots slots;
    slots.add(entryOf(u"Mug"_s));
    ObjectRecognitionLabelEntry again = entryOf(u"  mug "_s);
    again.result.summary = u"newer"_s;
    slots.add(again);
    QCOMPARE(slots.values()[0]->result.summary, u"newer"_s);
    // A repeated title must not take the second slot as well.
    QVERIFY(!slots.values()[1]);
    slots.add(entryOf(u"Pen"_s));
    QCOMPARE(slots.values()[1]->result.title, u"Pen"_s);
    slots.add(entryOf(u"Lamp"_s));
    QCOMPARE(slots.values()[0]->result.title, u"Lamp"_s);
    QCOMPARE(slots.values()[1]->result.title, u"Pen"_s);
    QCOMPARE(slots.nextIndex(), 1);
}

void TestObjectScanner::capturedMimeType_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    QTest::newRow("png by name") << QString() << u"PHOTO.PNG"_s << u"image/png"_s;
    QTest::newRow("webp by name") << QString() << u"photo.webp"_s << u"image/webp"_s;
    // A name with neither a PNG nor a WebP ending falls back to JPEG.
    QTest::newRow("heic as jpeg") << QString() << u"photo.heic"_s << u"image/jpeg"_s;
    // A usable image type wins over the file name, here .jpg, after trimming and lower-casing.
    QTest::newRow("own type trimmed") << u"  Image/PNG "_s << u"a.jpg"_s << u"image/png"_s;
    // A type that is not an image is ignored and the name decides.
    QTest::newRow("non-image type")
        << u"application/octet-stream"_s << u"a.webp"_s << u"image/webp"_s;
}

void TestObjectScanner::capturedMimeType()
{
    QFETCH(QString, type);
    QFETCH(QString, name);
    QFETCH(QString, expected);
    QCOMPARE(CapturedObjectImage::mimeTypeOf(type, name), expected);
}

void TestObjectScanner::detailRowsOnlyForPresentValues()
{
    const ScannerTexts texts(AppStrings::english());
    ObjectRecognitionResult bare = titled(u"Mug"_s);
    // Title and summary produce no rows, so a result with only these two has none.
    QVERIFY(ObjectRecognitionDetailsSheet::detailRows(bare, texts).isEmpty());
    bare.brand = u"Acme"_s;
    bare.colors = {u"Red"_s, u"Blue"_s};
    bare.uncertainties = {u"Age"_s};
    const QList<ObjectRecognitionDetailsSheet::DetailRow> rows =
        ObjectRecognitionDetailsSheet::detailRows(bare, texts);
    // Three filled fields give three rows in a fixed order, with no empty rows for the fields
    // between them.
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows[0].first, u"Brand"_s);
    QCOMPARE(rows[1].first, u"Colors"_s);
    QCOMPARE(ObjectRecognitionDetailsSheet::joinedValues(rows[1].second), u"Red · Blue"_s);
    QCOMPARE(rows[2].first, u"Uncertain"_s);
}

void TestObjectScanner::overlayPlacesChipsBySlot_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("chipWidth");
    // 216 is 72 percent of 300. In the wide row the same share would be 720, but the chip stops at
    // 300.
    QTest::newRow("narrow") << 300 << 216;
    QTest::newRow("wide") << 1000 << 300;
}

void TestObjectScanner::overlayPlacesChipsBySlot()
{
    QFETCH(int, width);
    QFETCH(int, chipWidth);
    ObjectRecognitionLabelsOverlay overlay;
    overlay.resize(width, 200);
    // Only the second slot is filled, to show that a chip's place follows its slot and not its
    // rank among the filled ones.
    ObjectRecognitionLabelSlots::Values values;
    values[1] = entryOf(u"Pen"_s);
    overlay.setEntries(values, u"Tap for details"_s);
    QVERIFY(!overlay.findChild<QWidget *>(u"object-scanner-recognition-tag"_s));
    auto *secondary =
        overlay.findChild<QAbstractButton *>(u"object-scanner-recognition-tag-secondary"_s);
    QVERIFY(secondary);
    // The second chip sits against the right edge, in the narrow row at x = 300 - 216 = 84, and
    // starts at the top as long as no first chip is above it.
    QCOMPARE(secondary->geometry(), QRect(width - chipWidth, 0, chipWidth, secondary->height()));
    // The separator is a full-width comma, in the English texts too.
    QCOMPARE(secondary->accessibleName(), u"Pen，Tap for details"_s);
    values[0] = entryOf(u"Mug"_s);
    overlay.setEntries(values, u"Tap for details"_s);
    auto *primary = overlay.findChild<QAbstractButton *>(u"object-scanner-recognition-tag"_s);
    // Looked up again, since setting new entries may replace the chip widgets and the earlier
    // pointer must not be relied on.
    secondary = overlay.findChild<QAbstractButton *>(u"object-scanner-recognition-tag-secondary"_s);
    QCOMPARE(primary->x(), 0);
    // With both chips present the second moves down by the first one's height plus the gap.
    QCOMPARE(secondary->y(), primary->height() + ObjectRecognitionLabelsOverlay::kGap);
    QSignalSpy opened(&overlay, &ObjectRecognitionLabelsOverlay::openDetails);
    QTest::mouseClick(secondary, Qt::LeftButton);
    QCOMPARE(opened.size(), 1);
    // The signal carries the entry of the chip that was clicked, so the details shown belong to
    // that object.
    QCOMPARE(opened.at(0).at(0).value<ObjectRecognitionLabelEntry>().result.title, u"Pen"_s);
}

void TestObjectScanner::recognizeObjectSendsDataUrl()
{
    ChatServiceFixture fixture;
    fixture.service.route(
        "POST",
        "/api/media/object-recognition",
        FakeResponse::json(Json{{"recognition", {{"title", "Mug"}, {"summary", "A mug"}}}}));
    // The length is given because the bytes are binary data: four header bytes and the four
    // letters make 8.
    const QByteArray bytes("\xff\xd8\xff\xe0jpeg", 8);
    const ObjectRecognitionResult result =
        awaitTask(fixture.chat->recognizeObject(bytes, u"image/jpeg"_s, u"zh-CN"_s));
    QCOMPARE(result.title, u"Mug"_s);
    const Json body = *parseJson(fixture.service.lastRequest().body);
    // The image travels inside the JSON as a data URL, with the media type that was passed in and
    // standard Base64.
    QCOMPARE(QString::fromStdString(body.at("image_data_url").get<std::string>()),
             u"data:image/jpeg;base64,"_s + QString::fromLatin1(bytes.toBase64()));
    QCOMPARE(QString::fromStdString(body.at("locale").get<std::string>()), u"zh-CN"_s);
    // Exactly the two fields checked above, so an added field has to be entered here too.
    QCOMPARE(body.size(), std::size_t(2));
}

// The service replies with valid JSON, but recognition is a text where an object belongs. The
// caller must get the format error, not a result with empty fields.
void TestObjectScanner::recognizeObjectRejectsInvalidAnswer()
{
    ChatServiceFixture fixture;
    fixture.service.route(
        "POST", "/api/media/object-recognition", FakeResponse::json(Json{{"recognition", "Mug"}}));
    try {
        awaitTask(fixture.chat->recognizeObject("x", u"image/png"_s, u"en-US"_s));
        QFAIL("an invalid answer was accepted");
    } catch (const FormatException &failure) {
        QCOMPARE(failure.message(), u"Object recognition response is invalid."_s);
    }
}

// Denied and restricted access share one text that points to the system settings; other errors get
// the general one that offers another try.
void TestObjectScanner::cameraStartFailures_data()
{
    QTest::addColumn<bool>("noCameras");
    QTest::addColumn<QString>("initializeError");
    QTest::addColumn<QString>("expected");
    QTest::newRow("no camera") << true << QString() << u"No camera is available."_s;
    QTest::newRow("denied")
        << false << u"CameraAccessDenied"_s
        << u"Camera access is denied. Allow camera access in system settings."_s;
    QTest::newRow("restricted")
        << false << u"CameraAccessRestricted"_s
        << u"Camera access is denied. Allow camera access in system settings."_s;
    QTest::newRow("other") << false << u"CameraError"_s
                           << u"Could not start the camera. Please try again."_s;
}

void TestObjectScanner::cameraStartFailures()
{
    QFETCH(bool, noCameras);
    QFETCH(QString, initializeError);
    QFETCH(QString, expected);
    FakeCameraBackend::Behaviour behaviour;
    if (noCameras)
        behaviour.cameras.clear();
    if (!initializeError.isEmpty())
        behaviour.initializeError = initializeError;
    ScannerFixture fixture(behaviour);
    awaitTask(fixture.state->initializeCamera());
    QCOMPARE(fixture.state->errorMessage().value_or(QString()), expected);
    // After a failure the state is neither starting nor holding a controller, which leaves it
    // ready for another start.
    QVERIFY(!fixture.state->isInitializing());
    QVERIFY(!fixture.state->controller());
    // Retry starts from the beginning and succeeds once the camera is there.
    fixture.camera.behaviour() = FakeCameraBackend::Behaviour{};
    awaitTask(fixture.state->initializeCamera());
    QVERIFY(!fixture.state->errorMessage());
    QVERIFY(fixture.state->hasInitializedCamera());
    // With the camera running and no error, the status tells the user to press the shutter.
    QCOMPARE(fixture.state->statusText(), u"Automatic capture is unavailable. Tap the shutter."_s);
}

void TestObjectScanner::frontOnlyCameraIsUsed()
{
    FakeCameraBackend::Behaviour behaviour;
    // The back camera stands last, so picking it shows a choice by direction and not by position.
    behaviour.cameras = {{u"front"_s, u"Front"_s, CameraLensDirection::front},
                         {u"usb"_s, u"USB"_s, CameraLensDirection::external},
                         {u"back"_s, u"Back"_s, CameraLensDirection::back}};
    ScannerFixture withBack(behaviour);
    withBack.open();
    QCOMPARE(withBack.camera.createdCameraIds(), QList<QString>{u"back"_s});
    // The scanner only takes stills, so it must not open the microphone, which could bring up a
    // further permission prompt.
    QCOMPARE(withBack.camera.createdWithAudio(), QList<bool>{false});
    QCOMPARE(withBack.camera.createdPresets().constFirst(), CameraResolutionPreset::medium);
    // Takes the back camera away. The front one is then chosen, with the external one still in the
    // list.
    behaviour.cameras.removeLast();
    ScannerFixture frontOnly(behaviour);
    frontOnly.open();
    QCOMPARE(frontOnly.camera.createdCameraIds(), QList<QString>{u"front"_s});
}

// Leaves the foreground while the camera is still initialising. The controller that finishes late
// belongs to an abandoned start, so it must be disposed of and never shown.
void TestObjectScanner::backgroundDuringStartDropsTheController()
{
    FakeCameraBackend::Behaviour behaviour;
    behaviour.holdInitialize = true;
    ScannerFixture fixture(behaviour);
    QSignalSpy changes(fixture.state.get(), &ObjectScannerState::changed);
    QCoro::Task<> start = fixture.state->initializeCamera();
    fixture.state->handleLifecycle(AppLifecycle::State::inactive);
    // Counted after the lifecycle call, so only signals caused by the late finish would make a
    // difference.
    const qsizetype changesBefore = changes.size();
    fixture.camera.releaseInitialize();
    awaitTask(std::move(start));
    // Disposal may finish after the start task does, so it is polled.
    QTRY_COMPARE(fixture.camera.disposals(), 1);
    QCOMPARE(fixture.camera.openControllers(), 0);
    QVERIFY(!fixture.state->controller());
    QCOMPARE(changes.size(), changesBefore);
    // The abandoned start does not clear the flag, and the next start takes over from there.
    QVERIFY(fixture.state->isInitializing());
    // The return opens the camera anew.
    awaitTask(fixture.state->initializeCamera());
    QVERIFY(fixture.state->hasInitializedCamera());
    // Two creations: the dropped controller is not used again.
    QCOMPARE(fixture.camera.createdCameraIds().size(), 2);
}

// The second start overtakes the first while both are held. Each creates a camera, but the
// overtaken one must close its own and leave no error, or the device would be left open twice.
void TestObjectScanner::retryTwiceKeepsOnlyTheLaterCamera()
{
    FakeCameraBackend::Behaviour behaviour;
    behaviour.holdInitialize = true;
    ScannerFixture fixture(behaviour);
    QCoro::Task<> first = fixture.state->initializeCamera();
    QCoro::Task<> second = fixture.state->initializeCamera();
    fixture.camera.releaseInitialize();
    awaitTask(std::move(first));
    awaitTask(std::move(second));
    QTRY_COMPARE(fixture.camera.openControllers(), 1);
    QCOMPARE(fixture.camera.createdCameraIds().size(), 2);
    QVERIFY(fixture.state->hasInitializedCamera());
    QVERIFY(!fixture.state->errorMessage());
}

// Leaving the foreground disposes of the camera, and its torch goes with it. The new camera has to
// begin with the flag and the flash mode both off, or the button would show a light that is not
// there.
void TestObjectScanner::torchIsOffAfterReturn()
{
    ScannerFixture fixture;
    fixture.open();
    awaitTask(fixture.state->toggleTorch());
    QVERIFY(fixture.state->isTorchEnabled());
    QCOMPARE(fixture.camera.flashModes().constLast(), CameraFlashMode::torch);
    // Calls the handler directly; lifecycleTable covers the path through AppLifecycle.
    fixture.state->handleLifecycle(AppLifecycle::State::paused);
    QTRY_COMPARE(fixture.camera.disposals(), 1);
    awaitTask(fixture.state->initializeCamera());
    QVERIFY(!fixture.state->isTorchEnabled());
    QCOMPARE(fixture.camera.flashModes().constLast(), CameraFlashMode::off);
    // A camera without a torch keeps the flag and asks for the toast.
    fixture.camera.behaviour().torchError = u"TorchUnavailable"_s;
    QSignalSpy toasts(fixture.state.get(), &ObjectScannerState::toastRequested);
    awaitTask(fixture.state->toggleTorch());
    // The flag follows what the camera accepted, so after a refused switch it is still off.
    QVERIFY(!fixture.state->isTorchEnabled());
    QCOMPARE(toasts.size(), 1);
    QCOMPARE(toasts.at(0).at(0).toString(), u"The flashlight is unavailable on this device."_s);
}

void TestObjectScanner::lifecycleTable_data()
{
    QTest::addColumn<AppLifecycle::State>("state");
    QTest::addColumn<bool>("releases");
    QTest::newRow("inactive") << AppLifecycle::State::inactive << true;
    QTest::newRow("paused") << AppLifecycle::State::paused << true;
    QTest::newRow("detached") << AppLifecycle::State::detached << true;
    // Hidden is the one state in the table that keeps the camera open.
    QTest::newRow("hidden") << AppLifecycle::State::hidden << false;
}

void TestObjectScanner::lifecycleTable()
{
    QFETCH(AppLifecycle::State, state);
    QFETCH(bool, releases);
    ScannerFixture fixture;
    // Goes through start(), unlike open(), because lifecycle changes have to reach the state by
    // themselves here.
    fixture.state->start();
    QTRY_VERIFY(fixture.state->hasInitializedCamera());
    fixture.lifecycle.setStateForTesting(state);
    QTRY_COMPARE(fixture.camera.disposals(), releases ? 1 : 0);
    // A released controller must also be gone from the state, not just closed in the backend.
    QCOMPARE(fixture.state->controller() == nullptr, releases);
    fixture.lifecycle.setStateForTesting(AppLifecycle::State::resumed);
    if (releases) {
        QTRY_VERIFY(fixture.state->hasInitializedCamera());
        // Coming back creates a second camera. For the hidden row the first was never closed, so
        // there is nothing to wait for.
        QCOMPARE(fixture.camera.createdCameraIds().size(), 2);
    }
}

void TestObjectScanner::captureSizeLimit_data()
{
    QTest::addColumn<qsizetype>("size");
    QTest::addColumn<QString>("error");
    // 6 * 1024 * 1024 = 6291456 bytes are still accepted; the limit is inclusive.
    QTest::newRow("exactly 6 MiB") << qsizetype(6291456) << QString();
    QTest::newRow("one byte more")
        << qsizetype(6291457) << u"Images and attachments must be 6 MB or smaller."_s;
    // An empty capture is reported as a failed one, not sent to recognition.
    QTest::newRow("empty") << qsizetype(0) << u"Capture failed. Please try again."_s;
}

void TestObjectScanner::captureSizeLimit()
{
    QFETCH(qsizetype, size);
    QFETCH(QString, error);
    FakeCameraBackend::Behaviour behaviour;
    behaviour.captureBytes = QByteArray(size, 'x');
    // With no type from the camera the name has to supply it, so PHOTO.PNG must be sent as
    // image/png.
    behaviour.captureMimeType.clear();
    behaviour.captureFileName = u"PHOTO.PNG"_s;
    ScannerFixture fixture(behaviour);
    fixture.answers = {u"Mug"_s};
    fixture.open();
    awaitTask(fixture.state->takePicture());
    QVERIFY(!fixture.state->isCapturing());
    QCOMPARE(fixture.state->errorMessage().value_or(QString()), error);
    if (error.isEmpty()) {
        // Polled, because takePicture does not have to wait for the recognition it sets off.
        QTRY_COMPARE(fixture.sentSizes, QList<qsizetype>{size});
        QCOMPARE(fixture.sentTypes, QStringList{u"image/png"_s});
        QVERIFY(!fixture.sentLocales.constFirst().contains(u'_'));
        QTRY_COMPARE(fixture.state->labelSlots().values()[0]->result.title, u"Mug"_s);
    } else {
        // Gives a recognition that was started by mistake the time to appear before its absence is
        // checked.
        QTest::qWait(10);
        QVERIFY(fixture.sentSizes.isEmpty());
        // The camera still runs: the next good capture brings the preview back.
        fixture.camera.behaviour().captureBytes = QByteArray("ok");
        awaitTask(fixture.state->takePicture());
        QVERIFY(!fixture.state->errorMessage());
    }
}

// Pressing the shutter before the camera is ready must return at once without a capture. If
// takePicture waited for the camera, this await would hang, since the release comes only after it.
void TestObjectScanner::shutterWhileStartingDoesNothing()
{
    FakeCameraBackend::Behaviour behaviour;
    behaviour.holdInitialize = true;
    ScannerFixture fixture(behaviour);
    QCoro::Task<> start = fixture.state->initializeCamera();
    awaitTask(fixture.state->takePicture());
    QCOMPARE(fixture.camera.captures(), 0);
    QVERIFY(!fixture.state->isCapturing());
    fixture.camera.releaseInitialize();
    // Finishes the held start before the fixture goes out of scope.
    awaitTask(std::move(start));
}

// No title is queued, so the callback records the image and then throws. The user sees neither a
// label nor an error, and the shutter is free again.
void TestObjectScanner::failedRecognitionIsSilent()
{
    ScannerFixture fixture;
    fixture.open();
    awaitTask(fixture.state->takePicture());
    QTRY_COMPARE(fixture.sentSizes.size(), 1);
    QTest::qWait(10);
    QVERIFY(fixture.state->labelSlots().isEmpty());
    QVERIFY(!fixture.state->errorMessage());
    QVERIFY(!fixture.state->isCapturing());
}

// Destroys the state right after a capture, when its recognition may still be running. Camera and
// queue live on in the fixture, so a late answer has somewhere to come from but no state to go to,
// and the camera must still be closed.
void TestObjectScanner::disposedStateDropsLateResults()
{
    ScannerFixture fixture;
    fixture.answers = {u"Mug"_s};
    fixture.open();
    awaitTask(fixture.state->takePicture());
    fixture.state.reset();
    QTRY_COMPARE(fixture.camera.disposals(), 1);
    QCOMPARE(fixture.camera.openControllers(), 0);
}

void TestObjectScanner::pageShowsLabelsAndToast()
{
    FakeCameraBackend camera;
    // The torch error is set from the start, to take the page through a refused switch at the end.
    camera.behaviour().torchError = u"TorchUnavailable"_s;
    AppLifecycle lifecycle;
    // Keeps changes in the application's activation from pausing the scanner in the middle of the
    // test.
    QObject::disconnect(qGuiApp, nullptr, &lifecycle, nullptr);
    AppStringsScope scope(AppStrings::english());
    QStringList titles{u"Mug"_s, u"Pen"_s};
    // Created as a child of scope, which owns it and supplies the English texts. Camera and
    // lifecycle are declared earlier and so outlive the page that refers to them.
    auto *page = new ObjectScannerPage(
        camera,
        [&titles](QByteArray, QString, QString) -> QCoro::Task<ObjectRecognitionResult> {
            co_return titled(titles.takeFirst());
        },
        lifecycle,
        &scope);
    scope.resize(480, 760);
    scope.show();
    // The preview appears only once the page is shown and the camera runs, so this also waits for
    // the start.
    QTRY_VERIFY(page->findChild<QWidget *>(u"object-scanner-preview"_s)->isVisible());
    auto *status = page->findChild<QLabel *>(u"object-scanner-status"_s);
    QCOMPARE(status->text(), u"Automatic capture is unavailable. Tap the shutter."_s);
    auto *shutter = page->findChild<QAbstractButton *>(u"object-scanner-manual-capture"_s);
    QCOMPARE(shutter->accessibleName(), u"Take photo manually"_s);
    QTest::mouseClick(shutter, Qt::LeftButton);
    QTRY_VERIFY(page->findChild<QWidget *>(u"object-scanner-recognition-tag"_s));
    // A screen reader's press takes the photo as a click does.
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(shutter);
    QVERIFY(accessible && accessible->actionInterface());
    // The accessible press must take the same path as the click, which the second label shows by
    // appearing.
    accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QTRY_VERIFY(page->findChild<QWidget *>(u"object-scanner-recognition-tag-secondary"_s));
    auto *torch = page->findChild<QToolButton *>(u"object-scanner-flashlight"_s);
    QVERIFY(torch->isEnabled());
    QTest::mouseClick(torch, Qt::LeftButton);
    QTRY_VERIFY(!page->state()->isTorchEnabled());
    // One click and one accessible press: neither may trigger twice.
    QCOMPARE(camera.captures(), 2);
}

// Registers the development service's chat routes on the fake service and recognises the same
// picture three times. The bytes do not change, so different titles can come only from the
// service; equal ones would keep refreshing a single label slot.
void TestObjectScanner::developmentServiceVariesTheTitles()
{
    ChatServiceFixture fixture;
    DevServiceFixtures all;
    // The path comes from a macro set by the build; a missing or broken fixture folder fails here
    // with the loader's own message.
    QVERIFY2(all.load(TestPaths::source(KESTRIN_DEV_SERVICE_FIXTURES)), qPrintable(all.error()));
    registerChatDevService(fixture.service, all.area(u"chat"));
    QStringList titles;
    for (int capture = 0; capture < 3; ++capture)
        titles.append(awaitTask(fixture.chat->recognizeObject(
                                    FakeCameraBackend::fixedJpeg(), u"image/jpeg"_s, u"en-US"_s))
                          .title);
    QCOMPARE(titles.size(), 3);
    QCOMPARE(QSet<QString>(titles.begin(), titles.end()).size(), 3);
}

void TestObjectScanner::screenshots_data()
{
    QTest::addColumn<bool>("chinese");
    QTest::addColumn<bool>("dark");
    QTest::newRow("en-light") << false << false;
    QTest::newRow("en-dark") << false << true;
    QTest::newRow("zh-light") << true << false;
    QTest::newRow("zh-dark") << true << true;
}

// Walks one visit in each language and brightness: two captures, the details sheet, back to the
// scanner, then close. Pictures are saved on the way, but no pixels are compared; the checks are
// on the widgets.
void TestObjectScanner::screenshots()
{
    QFETCH(bool, chinese);
    QFETCH(bool, dark);
    FakeCameraBackend camera;
    AppLifecycle lifecycle;
    QObject::disconnect(qGuiApp, nullptr, &lifecycle, nullptr);
    AppStringsScope window(chinese ? AppStrings::chinese() : AppStrings::english());
    // The nesting is strings, theme, navigator, page, so the page and the sheet opened from it
    // find all three above them.
    auto *theme = new ThemeScope(
        VantleAppTheme::standard(dark ? VantleBrightness::Dark : VantleBrightness::Light));
    window.setChild(theme);
    auto *navigator = new AppNavigator;
    theme->setChild(navigator);
    window.resize(520, 760);
    ObjectRecognitionResult mug = titled(chinese ? u"陶瓷杯"_s : u"Ceramic mug"_s);
    mug.brand = u"Acme"_s;
    mug.colors = {chinese ? u"琥珀色"_s : u"Amber"_s, chinese ? u"米色"_s : u"Cream"_s};
    mug.possibleUses = {chinese ? u"热饮"_s : u"Hot drinks"_s};
    ObjectRecognitionResult lamp = titled(chinese ? u"台灯"_s : u"Desk lamp"_s);
    // The order matters: the mug, which has details to show, comes first and gets the first label,
    // whose sheet is opened below.
    QList<ObjectRecognitionResult> answers{mug, lamp};
    auto *page = new ObjectScannerPage(
        camera,
        [&answers](QByteArray, QString, QString) -> QCoro::Task<ObjectRecognitionResult> {
            ObjectRecognitionResult next = answers.takeFirst();
            co_return next;
        },
        lifecycle);
    navigator->push(AppRoute::page(page, u"scanner"_s));
    window.show();
    // The shutter does nothing while the camera starts, so a click before this point would be
    // lost.
    QTRY_VERIFY(page->state()->hasInitializedCamera());
    auto *shutter = page->findChild<QAbstractButton *>(u"object-scanner-manual-capture"_s);
    QTest::mouseClick(shutter, Qt::LeftButton);
    // Waits for the first label before the second press, which keeps the answers in order and the
    // presses from overlapping.
    QTRY_VERIFY(page->findChild<QWidget *>(u"object-scanner-recognition-tag"_s));
    QTest::mouseClick(shutter, Qt::LeftButton);
    QTRY_VERIFY(page->findChild<QWidget *>(u"object-scanner-recognition-tag-secondary"_s));
    QTest::qWait(50);
    // Saving an image does not create folders, so the path must exist first.
    QDir().mkpath(u"/tmp/shots/chat"_s);
    // The row zh-dark writes scanner-zh-dark.png and scanner-details-zh-dark.png, so rows do not
    // overwrite each other.
    const QString suffix = (chinese ? u"zh"_s : u"en"_s) + (dark ? u"-dark"_s : u"-light"_s);
    QVERIFY(window.grab().save(u"/tmp/shots/chat/scanner-"_s + suffix + u".png"_s));
    QTest::mouseClick(page->findChild<QAbstractButton *>(u"object-scanner-recognition-tag"_s),
                      Qt::LeftButton);
    // Searched from the window and not from the page, because the sheet need not be a child of the
    // page.
    QTRY_VERIFY(window.findChild<QWidget *>(u"object-scanner-details-sheet"_s));
    QTest::qWait(50);
    QVERIFY(window.grab().save(u"/tmp/shots/chat/scanner-details-"_s + suffix + u".png"_s));
    auto *scanAnother = window.findChild<QPushButton *>(u"object-scanner-scan-another"_s);
    QCOMPARE(scanAnother->text(), chinese ? u"识别另一个物品"_s : u"Scan another object"_s);
    QTest::mouseClick(scanAnother, Qt::LeftButton);
    QTRY_VERIFY(!window.findChild<QWidget *>(u"object-scanner-details-sheet"_s));
    // Closing the sheet to scan again keeps the labels found so far.
    QVERIFY(page->findChild<QWidget *>(u"object-scanner-recognition-tag"_s));
    QTest::mouseClick(page->findChild<QToolButton *>(u"object-scanner-close"_s), Qt::LeftButton);
    QTRY_COMPARE(navigator->depth(), 1);
}

QTEST_MAIN(TestObjectScanner)
#include "tst_object_scanner.moc"
