/*
 * Drives one Qt camera and turns its signals into awaitable operations. initialize() builds the
 * camera and the capture object, joins them in the session and waits until the camera runs, fails
 * or reaches the time limit; the other camera operations refuse to work before that. takePicture()
 * waits in the same way and encodes the result as JPEG. Preview frames take a separate path, from
 * the sink through takeFrame() to previewFrame(). Since dispose() or deletion can happen during a
 * wait, both waiting methods check for it before touching any member again.
 */
#include "platform/camera/qt_camera_controller.h"

#include "platform/camera/camera_exception.h"

#include "core/app_clock.h"
#include "core/async_wakeup.h"

#include <QBuffer>
#include <QImageWriter>
#include <QPointer>

#include <cstdlib>
#include <limits>

namespace {

QSize presetSize(CameraResolutionPreset preset)
{
    switch (preset) {
    case CameraResolutionPreset::low:
        return {352, 288};
    case CameraResolutionPreset::medium:
        return {640, 480};
    case CameraResolutionPreset::high:
        return {1280, 720};
    }
    // Reached only by a value outside the enum.
    return {640, 480};
}

// The format whose resolution is nearest the preset's, by the sum of both distances.
QCameraFormat nearestFormat(const QCameraDevice &device, QSize wanted)
{
    // Stays null when the device lists no formats.
    QCameraFormat best;
    int bestDistance = std::numeric_limits<int>::max();
    const QList<QCameraFormat> formats = device.videoFormats();
    for (const QCameraFormat &format : formats) {
        const QSize size = format.resolution();
        const int distance =
            std::abs(size.width() - wanted.width()) + std::abs(size.height() - wanted.height());
        // On a tie the earlier format stays. For 640 by 480 wanted, 800 by 600 is 160 + 120 = 280
        // away and 640 by 360 is 120 away, so the latter wins.
        if (distance < bestDistance) {
            best = format;
            bestDistance = distance;
        }
    }
    return best;
}

} // namespace

QtCameraController::QtCameraController(QCameraDevice device, CameraResolutionPreset preset)
    : m_device(std::move(device)), m_preset(preset)
{
    // Connected once for the controller's lifetime; frames arrive after initialize() gives the
    // sink to the session.
    connect(&m_sink, &QVideoSink::videoFrameChanged, this, &QtCameraController::takeFrame);
}

QtCameraController::~QtCameraController() = default;

QCoro::Task<> QtCameraController::initialize()
{
    if (m_disposed)
        throw CameraException(QStringLiteral("CameraDisposed"),
                              QStringLiteral("The camera was released."));
    if (m_device.isNull())
        throw CameraException(QStringLiteral("NoCamera"),
                              QStringLiteral("No camera is available."));
    m_camera = std::make_unique<QCamera>(m_device);
    const QCameraFormat format = nearestFormat(m_device, presetSize(m_preset));
    // Without a format the camera keeps its own default.
    if (!format.isNull())
        m_camera->setCameraFormat(format);
    m_capture = std::make_unique<QImageCapture>();
    m_session.setCamera(m_camera.get());
    m_session.setImageCapture(m_capture.get());
    m_session.setVideoSink(&m_sink);

    const QPointer<QtCameraController> self = this;
    auto wakeup = std::make_shared<AsyncWakeup>();
    // The wakeup is the connection's context, so the connection ends with it. The lambda takes a
    // raw pointer because a shared one would keep the wakeup alive inside its own connection.
    connect(m_camera.get(), &QCamera::activeChanged, wakeup.get(), [raw = wakeup.get()](bool) {
        raw->wake();
    });
    connect(m_camera.get(), &QCamera::errorOccurred, wakeup.get(), [raw = wakeup.get()] {
        raw->wake();
    });
    // Wakes the wait after kStartLimit even if the camera reports nothing; the activity check
    // below then makes it a failure.
    const AppClock::Timer limit =
        AppClock::system().startTimer(kStartLimit, [raw = wakeup.get()] { raw->wake(); });
    m_camera->start();
    // Waits only while the outcome is open: a camera already active or in error goes straight on.
    if (!m_camera->isActive() && m_camera->error() == QCamera::NoError)
        co_await wakeup->wait();
    // The pointer comes first, because m_disposed cannot be read once the controller is gone. The
    // check must precede the use of m_camera, which dispose() resets.
    if (!self || m_disposed)
        throw CameraException(QStringLiteral("CameraDisposed"),
                              QStringLiteral("The camera was released."));
    if (!m_camera->isActive()) {
        // Empty when the time limit ended the wait without a camera error, hence the general text.
        const QString detail = m_camera->errorString();
        throw CameraException(QStringLiteral("CameraError"),
                              detail.isEmpty() ? QStringLiteral("The camera did not start.")
                                               : detail);
    }
    // Set last, so requireCamera() rejects operations while the camera is still starting.
    m_initialized = true;
}

bool QtCameraController::isInitialized() const
{
    return m_initialized && !m_disposed;
}

void QtCameraController::requireCamera() const
{
    // Guards every operation that uses m_camera or m_capture; both are null before initialize()
    // and after dispose().
    if (!m_camera || !isInitialized())
        throw CameraException(QStringLiteral("Uninitialized"),
                              QStringLiteral("The camera is not initialised."));
}

QCoro::Task<> QtCameraController::setFlashMode(CameraFlashMode mode)
{
    requireCamera();
    if (mode == CameraFlashMode::torch) {
        // Asking for a torch the camera lacks is an error, while turning light off below skips
        // whatever is unsupported and so does not throw for it.
        if (!m_camera->isTorchModeSupported(QCamera::TorchOn))
            throw CameraException(QStringLiteral("TorchUnavailable"),
                                  QStringLiteral("This camera has no torch."));
        m_camera->setTorchMode(QCamera::TorchOn);
    } else {
        if (m_camera->isTorchModeSupported(QCamera::TorchOff))
            m_camera->setTorchMode(QCamera::TorchOff);
        if (m_camera->isFlashModeSupported(QCamera::FlashOff))
            m_camera->setFlashMode(QCamera::FlashOff);
    }
    co_return;
}

QCoro::Task<> QtCameraController::setFocusMode(CameraFocusMode mode)
{
    requireCamera();
    // Locked maps to manual focus, so the camera stops refocusing by itself.
    const QCamera::FocusMode wanted =
        mode == CameraFocusMode::automatic ? QCamera::FocusModeAuto : QCamera::FocusModeManual;
    if (!m_camera->isFocusModeSupported(wanted))
        throw CameraException(QStringLiteral("FocusModeUnsupported"),
                              QStringLiteral("This camera cannot change its focus mode."));
    m_camera->setFocusMode(wanted);
    co_return;
}

QCoro::Task<> QtCameraController::setExposureMode(CameraExposureMode mode)
{
    requireCamera();
    // Locked maps to manual exposure, in the same way as the focus mode.
    const QCamera::ExposureMode wanted =
        mode == CameraExposureMode::automatic ? QCamera::ExposureAuto : QCamera::ExposureManual;
    if (!m_camera->isExposureModeSupported(wanted))
        throw CameraException(QStringLiteral("ExposureModeUnsupported"),
                              QStringLiteral("This camera cannot change its exposure mode."));
    m_camera->setExposureMode(wanted);
    co_return;
}

QCoro::Task<> QtCameraController::setFocusPoint(QPointF point)
{
    requireCamera();
    // Checked through the feature flags, as a focus point is a separate ability from the focus
    // modes.
    if (!(m_camera->supportedFeatures() & QCamera::Feature::CustomFocusPoint))
        throw CameraException(QStringLiteral("FocusPointUnsupported"),
                              QStringLiteral("This camera has no focus point."));
    m_camera->setCustomFocusPoint(point);
    co_return;
}

QCoro::Task<> QtCameraController::setExposurePoint(QPointF)
{
    requireCamera();
    // Qt 6.4 offers no exposure point.
    throw CameraException(QStringLiteral("ExposurePointUnsupported"),
                          QStringLiteral("This camera has no exposure point."));
    // Not reached, but it makes this function a coroutine, so the exceptions travel through the
    // task to the awaiter instead of leaving the call directly.
    co_return;
}

QCoro::Task<CameraCapturedFile> QtCameraController::takePicture()
{
    requireCamera();
    if (!m_capture->isReadyForCapture())
        throw CameraException(QStringLiteral("CaptureNotReady"),
                              QStringLiteral("The camera is not ready to take a photo."));
    const QPointer<QtCameraController> self = this;
    auto wakeup = std::make_shared<AsyncWakeup>();
    // Shared with the handlers, which hold their own references to the result and the error text.
    auto image = std::make_shared<QImage>();
    auto failure = std::make_shared<QString>();
    const int id = m_capture->capture();
    connect(m_capture.get(),
            &QImageCapture::imageCaptured,
            wakeup.get(),
            [raw = wakeup.get(), image, id](int captured, const QImage &taken) {
                // A picture from another capture is ignored, and the wait goes on.
                if (captured != id)
                    return;
                *image = taken;
                raw->wake();
            });
    connect(m_capture.get(),
            &QImageCapture::errorOccurred,
            wakeup.get(),
            [raw = wakeup.get(), failure](int, QImageCapture::Error, const QString &detail) {
                *failure = detail.isEmpty() ? QStringLiteral("The photo failed.") : detail;
                raw->wake();
            });
    // The text is set before waking; the image is still null then, so the check below throws with
    // it.
    const AppClock::Timer limit =
        AppClock::system().startTimer(kStartLimit, [raw = wakeup.get(), failure] {
            *failure = QStringLiteral("The photo took too long.");
            raw->wake();
        });
    co_await wakeup->wait();
    if (!self || m_disposed)
        throw CameraException(QStringLiteral("CameraDisposed"),
                              QStringLiteral("The camera was released."));
    // The image decides: a null one means an error or the time limit, and failure then holds the
    // reason.
    if (image->isNull())
        throw CameraException(QStringLiteral("CaptureFailed"), *failure);
    CameraCapturedFile file;
    // Writes straight into file.bytes, with no copy afterwards.
    QBuffer buffer(&file.bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(90);
    writer.write(*image);
    file.mimeType = QStringLiteral("image/jpeg");
    file.fileName = QStringLiteral("capture.jpg");
    co_return file;
}

QCoro::Task<> QtCameraController::dispose()
{
    // Set before anything is torn down, so takeFrame() drops late frames and a waiting
    // initialize() or takePicture() ends with "CameraDisposed".
    m_disposed = true;
    m_initialized = false;
    // Null if initialize() never got that far or on a second call.
    if (m_camera)
        m_camera->stop();
    // The session holds plain pointers, so it lets go of the objects before they are deleted.
    m_session.setVideoSink(nullptr);
    m_session.setImageCapture(nullptr);
    m_session.setCamera(nullptr);
    m_capture.reset();
    m_camera.reset();
    co_return;
}

void QtCameraController::takeFrame(const QVideoFrame &frame)
{
    if (m_disposed || !frame.isValid())
        return;
    QImage image = frame.toImage();
    if (frame.mirrored())
        image = image.mirrored(true, false);
    // A quarter turn swaps the sides: 640 by 480 becomes 480 by 640.
    if (frame.rotationAngle() != QVideoFrame::Rotation0)
        image = image.transformed(QTransform().rotate(int(frame.rotationAngle())));
    // Stored before the signal, as receivers fetch it through previewFrame().
    m_frame = image;
    Q_EMIT previewFrameChanged();
}
