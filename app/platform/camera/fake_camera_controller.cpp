/*
 * Plays a camera by reading the backend's behaviour inside each operation, so a test can change an
 * outcome between two calls on the same controller. Counts and flash modes are written back to the
 * backend; the controller itself keeps just its frame and two flags. Initialisation alone can
 * suspend, and it looks again at what may have changed meanwhile.
 */
#include "platform/camera/fake_camera_controller.h"

#include "platform/camera/camera_exception.h"
#include "platform/camera/fake_camera_backend.h"

#include "core/async_wakeup.h"

#include <QPointer>

FakeCameraController::FakeCameraController(FakeCameraBackend &backend, QString cameraId)
    : m_backend(backend), m_cameraId(std::move(cameraId))
{}

QCoro::Task<> FakeCameraController::initialize()
{
    // The controller may be deleted while the coroutine waits; this pointer then turns null.
    const QPointer<FakeCameraController> self = this;
    if (m_backend.m_behaviour.holdInitialize) {
        // Every held initialisation waits on its own wakeup until releaseInitialize().
        auto wakeup = std::make_shared<AsyncWakeup>();
        // Shared with this coroutine, so the wakeup survives when releaseInitialize() drops its
        // list.
        m_backend.m_held.push_back(wakeup);
        co_await wakeup->wait();
        // Must come before the next check, which reads a member.
        if (!self)
            throw CameraException(QStringLiteral("CameraDisposed"),
                                  QStringLiteral("The camera was released."));
    }
    if (m_disposed)
        throw CameraException(QStringLiteral("CameraDisposed"),
                              QStringLiteral("The camera was released."));
    // Read after the hold, so an error set while waiting still applies.
    FakeCameraBackend::throwIfSet(m_backend.m_behaviour.initializeError);
    m_initialized = true;
    // Stored before the signal, so a receiver calling previewFrame() gets it.
    m_frame = FakeCameraBackend::previewScene();
    Q_EMIT previewFrameChanged();
}

QCoro::Task<> FakeCameraController::setFlashMode(CameraFlashMode mode)
{
    FakeCameraBackend::throwIfSet(mode == CameraFlashMode::torch
                                      ? m_backend.m_behaviour.torchError
                                      : m_backend.m_behaviour.flashError);
    // Reached on success only: a refused mode is not recorded.
    m_backend.m_flashModes.append(mode);
    co_return;
}

QCoro::Task<> FakeCameraController::setFocusMode(CameraFocusMode)
{
    FakeCameraBackend::throwIfSet(m_backend.m_behaviour.focusModeError);
    co_return;
}

QCoro::Task<> FakeCameraController::setExposureMode(CameraExposureMode)
{
    FakeCameraBackend::throwIfSet(m_backend.m_behaviour.exposureModeError);
    co_return;
}

QCoro::Task<> FakeCameraController::setFocusPoint(QPointF)
{
    FakeCameraBackend::throwIfSet(m_backend.m_behaviour.focusPointError);
    co_return;
}

QCoro::Task<> FakeCameraController::setExposurePoint(QPointF)
{
    FakeCameraBackend::throwIfSet(m_backend.m_behaviour.exposurePointError);
    co_return;
}

QCoro::Task<CameraCapturedFile> FakeCameraController::takePicture()
{
    // Failed captures count as well.
    ++m_backend.m_captures;
    FakeCameraBackend::throwIfSet(m_backend.m_behaviour.captureError);
    CameraCapturedFile file;
    // An array that is set but empty is returned empty, not replaced by the fixed JPEG.
    file.bytes = m_backend.m_behaviour.captureBytes.value_or(FakeCameraBackend::fixedJpeg());
    file.mimeType = m_backend.m_behaviour.captureMimeType;
    file.fileName = m_backend.m_behaviour.captureFileName;
    co_return file;
}

bool FakeCameraController::supportsImageStreaming() const
{
    return m_backend.m_behaviour.supportsImageStreaming;
}

QCoro::Task<> FakeCameraController::dispose()
{
    // A second call adds no disposal, but disposeError throws every time, after the flag is set.
    if (!m_disposed) {
        m_disposed = true;
        ++m_backend.m_disposals;
    }
    FakeCameraBackend::throwIfSet(m_backend.m_behaviour.disposeError);
    co_return;
}
