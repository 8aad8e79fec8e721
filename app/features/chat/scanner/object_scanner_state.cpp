/*
 * Runs the camera from opening to recognised labels, as coroutines on one QObject that report
 * through changed(). start() opens the camera and ties it to the lifecycle; takePicture() gets a
 * photo and hands it to recognize(), which adds a label when the answer arrives. The state may
 * change or be destroyed during a co_await, so a coroutine that uses members afterwards tests its
 * guard first and then, where it matters, the generation or controller it began with. Camera and
 * capture failures end in m_failure, which errorMessage() turns into text on demand; a refused
 * flashlight goes out as a toast instead.
 */
#include "features/chat/scanner/object_scanner_state.h"

#include "platform/camera/camera_backend.h"
#include "platform/camera/camera_exception.h"
#include "platform/locale_language_tag.h"

#include "core/detached_task.h"
#include "core/strings/app_strings.h"

#include <QLocale>

using namespace Qt::StringLiterals;

ObjectScannerState::ObjectScannerState(CameraBackend &backend,
                                       RecognizeObject recognizeObject,
                                       AppLifecycle &lifecycle,
                                       QObject *parent)
    : QObject(parent)
    , m_backend(backend)
    , m_recognizeObject(std::move(recognizeObject))
    , m_lifecycle(lifecycle)
    , m_strings(&AppStrings::english())
{}

ObjectScannerState::~ObjectScannerState()
{
    // Raising both generations makes pending comparisons fail. A destructor cannot co_await, so
    // the controller is moved out to a detached task that closes it without touching this object.
    m_disposed = true;
    ++m_recognitionGeneration;
    ++m_cameraGeneration;
    releaseInBackground(std::exchange(m_controller, nullptr));
}

void ObjectScannerState::setStrings(const AppStrings &strings)
{
    // Compares addresses, not contents. Only the pointer is kept, so the strings must outlive
    // their use here.
    if (m_strings == &strings)
        return;
    m_strings = &strings;
    Q_EMIT changed();
}

void ObjectScannerState::start()
{
    // Sets the flag and tests its old value in one step. A second connection would run
    // handleLifecycle() twice for each lifecycle change.
    if (std::exchange(m_started, true))
        return;
    connect(&m_lifecycle, &AppLifecycle::stateChanged, this, [this](AppLifecycle::State state) {
        handleLifecycle(state);
    });
    runDetached(initializeCamera(), u"scanner: open the camera"_s);
}

void ObjectScannerState::handleLifecycle(AppLifecycle::State state)
{
    switch (state) {
    case AppLifecycle::State::inactive:
    case AppLifecycle::State::paused:
    case AppLifecycle::State::detached:
        // Passing true also outdates a start that is still waiting, so a camera that finishes
        // opening after the app went inactive is released instead of kept.
        runDetached(disposeCamera(true), u"scanner: release the camera"_s);
        break;
    case AppLifecycle::State::resumed:
        runDetached(initializeCamera(), u"scanner: open the camera"_s);
        break;
    case AppLifecycle::State::hidden:
        break;
    }
}

QCoro::Task<> ObjectScannerState::initializeCamera()
{
    const TaskOwner::Guard guard = m_tasks.guard();
    // Example: the first start takes 1, going inactive raises the count to 2, and resuming takes
    // 3. When the first start continues, it finds 1 against 3 and stops.
    const quint64 generation = ++m_cameraGeneration;
    m_readiness.reset();
    m_initializing = true;
    m_capturing = false;
    // A new camera starts with its flash off.
    m_torchEnabled = false;
    m_failure.reset();
    m_automaticCaptureUnavailable = false;
    m_readinessProgress = 0;
    m_readinessHint = CaptureReadinessHint::scanning;
    Q_EMIT changed();

    const auto current = [&guard, this, generation] {
        // The guard comes first: once the state is gone, reading m_disposed or the generation
        // would touch freed memory.
        return guard && !m_disposed && generation == m_cameraGeneration;
    };
    std::optional<Failure> failure;
    try {
        // False keeps the generation taken above; true would raise it and this start would count
        // as outdated right after the wait.
        QCoro::Task<> release = disposeCamera(false);
        co_await std::move(release);
        if (!current())
            co_return;
        QCoro::Task<QList<CameraDescription>> listing = m_backend.availableCameras();
        const QList<CameraDescription> cameras = co_await std::move(listing);
        if (!current())
            co_return;
        // Thrown rather than returned, so that the handler below maps this code to a Failure the
        // same way as the camera's own errors.
        if (cameras.isEmpty())
            throw CameraException(u"NoCamera"_s, u"No camera is available."_s);
        // The first camera is the fallback: a list of front, back gives back, and a list with only
        // front gives front.
        CameraDescription chosen = cameras.first();
        for (const CameraDescription &camera : cameras) {
            if (camera.lensDirection == CameraLensDirection::back) {
                chosen = camera;
                break;
            }
        }
        std::shared_ptr<CameraController> controller =
            m_backend.createController(chosen, CameraResolutionPreset::medium, false);
        if (!controller)
            throw CameraException(u"CameraUnavailable"_s, u"The camera cannot be opened."_s);
        QCoro::Task<> initialize = controller->initialize();
        co_await std::move(initialize);
        if (!current()) {
            // The controller is not in m_controller yet, so neither disposeCamera() nor the
            // destructor can find it; this start has to release it itself.
            releaseInBackground(controller);
            co_return;
        }
        // Stored before the modes are set, so that a disposal during those waits can find and
        // close it.
        m_controller = controller;
        try {
            QCoro::Task<> flash = controller->setFlashMode(CameraFlashMode::off);
            co_await std::move(flash);
            QCoro::Task<> focus = controller->setFocusMode(CameraFocusMode::automatic);
            co_await std::move(focus);
            QCoro::Task<> exposure = controller->setExposureMode(CameraExposureMode::automatic);
            co_await std::move(exposure);
        } catch (const CameraException &) {
            // The camera keeps its own settings.
        }
        if (!current()) {
            // A newer start may have taken the controller already.
            if (guard && !m_disposed && m_controller == controller)
                m_controller.reset();
            releaseInBackground(controller);
            co_return;
        }
        m_initializing = false;
        Q_EMIT changed();
        QCoro::Task<> analysis = startImageAnalysis(controller);
        co_await std::move(analysis);
    } catch (const CameraException &exception) {
        failure = failureForCameraStart(exception);
    } catch (...) {
        failure = Failure::cameraStartFailed;
    }
    // An outdated start keeps its failure to itself; otherwise it would overwrite the state of the
    // start that replaced it.
    if (!failure || !current())
        co_return;
    m_initializing = false;
    m_failure = failure;
    Q_EMIT changed();
}

QCoro::Task<> ObjectScannerState::disposeCamera(bool invalidateInitialization)
{
    if (invalidateInitialization)
        ++m_cameraGeneration;
    // The member is emptied before the wait, so a second call meanwhile returns at once, and the
    // local pointer keeps the controller alive until it is closed. No member is used after the
    // wait, so no guard is needed.
    std::shared_ptr<CameraController> controller = std::exchange(m_controller, nullptr);
    if (!controller)
        co_return;
    Q_EMIT changed();
    try {
        QCoro::Task<> dispose = controller->dispose();
        co_await std::move(dispose);
    } catch (const CameraException &) {
        // A camera that fails to close is gone all the same.
    }
}

QCoro::Task<> ObjectScannerState::startImageAnalysis(std::shared_ptr<CameraController> controller)
{
    // No frame analysis runs here: only the shutter captures.
    Q_UNUSED(controller->supportsImageStreaming());
    m_automaticCaptureUnavailable = true;
    Q_EMIT changed();
    co_return;
}

QCoro::Task<> ObjectScannerState::resumeImageAnalysis(std::shared_ptr<CameraController> controller)
{
    // Listeners of changed() have run since the photo was taken and may have replaced or closed
    // the camera, so the controller is compared again before its analysis starts.
    if (m_disposed || m_controller != controller || !controller->isInitialized())
        co_return;
    QCoro::Task<> analysis = startImageAnalysis(controller);
    co_await std::move(analysis);
}

QCoro::Task<> ObjectScannerState::takePicture()
{
    const TaskOwner::Guard guard = m_tasks.guard();
    // m_capturing turns away a second press until this capture ends; it is set before the first
    // wait, so two calls cannot both pass.
    if (m_capturing || !m_controller || !m_controller->isInitialized())
        co_return;
    // This copy keeps the controller alive through the waits and later tells whether it is still
    // the current one.
    const std::shared_ptr<CameraController> controller = m_controller;
    m_capturing = true;
    Q_EMIT changed();

    std::optional<Failure> failure;
    std::optional<CapturedObjectImage> image;
    try {
        // Focus and exposure are optional: a CameraException from either is swallowed by its own
        // inner handler and the photo is still taken.
        try {
            QCoro::Task<> focus = controller->setFocusPoint(QPointF(0.5, 0.5));
            co_await std::move(focus);
        } catch (const CameraException &) {
        }
        try {
            QCoro::Task<> exposure = controller->setExposurePoint(QPointF(0.5, 0.5));
            co_await std::move(exposure);
        } catch (const CameraException &) {
        }
        QCoro::Task<CameraCapturedFile> picture = controller->takePicture();
        const CameraCapturedFile file = co_await std::move(picture);
        if (file.bytes.isEmpty())
            throw CameraException(u"EmptyCapture"_s, u"The captured image is empty."_s);
        // The limit is inclusive: 6 * 1024 * 1024 = 6291456 bytes pass, one byte more ends as
        // captureTooLarge.
        if (file.bytes.size() > kMaxCaptureBytes)
            throw CameraException(u"CaptureTooLarge"_s, u"The captured image is too large."_s);
        image = CapturedObjectImage{file.bytes,
                                    CapturedObjectImage::mimeTypeOf(file.mimeType, file.fileName)};
    } catch (const CameraException &exception) {
        // The code thrown above picks the text: only CaptureTooLarge has its own, while
        // EmptyCapture and the camera's errors become captureFailed.
        failure = exception.code() == u"CaptureTooLarge" ? Failure::captureTooLarge
                                                         : Failure::captureFailed;
    } catch (...) {
        failure = Failure::captureFailed;
    }
    if (!guard || m_disposed)
        co_return;
    if (failure) {
        failCapture(*failure);
    } else {
        // The camera was replaced while the photo was taken: the photo belongs to no one.
        if (m_controller != controller)
            co_return;
        m_readiness.reset();
        m_capturing = false;
        m_failure.reset();
        m_readinessProgress = 0;
        m_readinessHint = CaptureReadinessHint::scanning;
        Q_EMIT changed();
        // Not awaited, and m_capturing is already false, so the next photo can be taken while this
        // one is being recognised.
        runDetached(recognize(*image), u"scanner: recognise"_s);
    }
    QCoro::Task<> resume = resumeImageAnalysis(controller);
    co_await std::move(resume);
}

// Leaves m_controller alone, so the shutter can be tried again. The failure stays until a capture
// succeeds or the camera starts anew.
void ObjectScannerState::failCapture(Failure failure)
{
    m_readiness.reset();
    m_capturing = false;
    m_failure = failure;
    Q_EMIT changed();
}

// Takes the image by value because the caller's copy may be gone before the answer arrives; the
// coroutine keeps its own and moves it into the label only after the wait. With several requests
// under way, labels are added in the order of the answers, not of the photos.
QCoro::Task<> ObjectScannerState::recognize(CapturedObjectImage image)
{
    const TaskOwner::Guard guard = m_tasks.guard();
    const quint64 generation = m_recognitionGeneration;
    const QString locale = localeLanguageTag(QLocale());
    try {
        QCoro::Task<ObjectRecognitionResult> request =
            m_recognizeObject(image.bytes, image.mimeType, locale);
        ObjectRecognitionResult result = co_await std::move(request);
        if (!guard || m_disposed || generation != m_recognitionGeneration)
            co_return;
        m_labels.add(ObjectRecognitionLabelEntry{std::move(result), std::move(image)});
        Q_EMIT changed();
    } catch (...) {
        // A failed recognition shows nothing; the shutter is free again already.
    }
}

// Changes m_torchEnabled only after the camera has accepted the mode, so after a refusal the flag
// still shows the earlier setting.
QCoro::Task<> ObjectScannerState::toggleTorch()
{
    const TaskOwner::Guard guard = m_tasks.guard();
    if (!m_controller || !m_controller->isInitialized())
        co_return;
    const std::shared_ptr<CameraController> controller = m_controller;
    const bool wanted = !m_torchEnabled;
    bool refused = false;
    try {
        QCoro::Task<> flash =
            controller->setFlashMode(wanted ? CameraFlashMode::torch : CameraFlashMode::off);
        co_await std::move(flash);
    } catch (const CameraException &) {
        refused = true;
    }
    if (!guard || m_disposed)
        co_return;
    if (refused) {
        Q_EMIT toastRequested(texts().flashlightUnavailable());
        co_return;
    }
    m_torchEnabled = wanted;
    Q_EMIT changed();
}

void ObjectScannerState::releaseInBackground(std::shared_ptr<CameraController> controller)
{
    if (!controller)
        return;
    // The controller is a parameter, not a capture: parameters live in the coroutine's frame,
    // whereas captures would die with this temporary lambda at the first suspension.
    runDetached(
        [](std::shared_ptr<CameraController> owned) -> QCoro::Task<> {
            try {
                QCoro::Task<> dispose = owned->dispose();
                co_await std::move(dispose);
            } catch (const CameraException &) {
            }
        }(std::move(controller)),
        u"scanner: release the camera"_s);
}

std::optional<QString> ObjectScannerState::errorMessage() const
{
    if (!m_failure)
        return std::nullopt;
    return failureText(texts(), *m_failure);
}

// The order is a priority: a running capture hides the other texts. startImageAnalysis() sets
// m_automaticCaptureUnavailable, so the readiness hint shows only from the reset in
// initializeCamera() until then.
QString ObjectScannerState::statusText() const
{
    const ScannerTexts scanner = texts();
    if (m_capturing)
        return scanner.capturing();
    if (m_automaticCaptureUnavailable)
        return scanner.automaticCaptureUnavailable();
    return hintText(scanner, m_readinessHint);
}

ObjectScannerState::Failure
ObjectScannerState::failureForCameraStart(const CameraException &exception)
{
    const QString &code = exception.code();
    if (code == u"CameraAccessDenied" || code == u"CameraAccessDeniedWithoutPrompt" ||
        code == u"CameraAccessRestricted")
        return Failure::cameraAccessDenied;
    if (code == u"NoCamera")
        return Failure::noCamera;
    // Any other code lands here, among them CameraUnavailable, thrown when the backend returns no
    // controller.
    return Failure::cameraStartFailed;
}

QString ObjectScannerState::failureText(const ScannerTexts &texts, Failure failure)
{
    switch (failure) {
    case Failure::cameraAccessDenied:
        return texts.cameraAccessDenied();
    case Failure::noCamera:
        return texts.noCamera();
    case Failure::cameraStartFailed:
        return texts.cameraStartFailed();
    case Failure::captureTooLarge:
        return texts.captureTooLarge();
    case Failure::captureFailed:
        return texts.captureFailed();
    }
    // Reached only by a value outside the enum. Without a default case, compilers that check enum
    // switches can point out a new Failure that has no text.
    return texts.cameraStartFailed();
}

QString ObjectScannerState::hintText(const ScannerTexts &texts, CaptureReadinessHint hint)
{
    switch (hint) {
    case CaptureReadinessHint::moreLight:
        return texts.hintMoreLight();
    case CaptureReadinessHint::reduceGlare:
        return texts.hintReduceGlare();
    case CaptureReadinessHint::scanning:
        return texts.hintScanning();
    case CaptureReadinessHint::aim:
        return texts.hintAim();
    case CaptureReadinessHint::captured:
        return texts.hintCaptured();
    }
    return texts.hintScanning();
}
