/*
 * Declares the fake controller, whose state is a frame and two flags, with everything else read
 * from or recorded in the backend it refers to.
 */
#pragma once

#include "platform/camera/camera_controller.h"

#include <QString>

class FakeCameraBackend;

// A controller of FakeCameraBackend, following its behaviour at each call.
class FakeCameraController : public CameraController
{
    Q_OBJECT

public:
    FakeCameraController(FakeCameraBackend &backend, QString cameraId);

    const QString &cameraId() const { return m_cameraId; }
    bool isDisposed() const { return m_disposed; }

    QCoro::Task<> initialize() override;
    // Disposal makes this false without clearing m_initialized.
    bool isInitialized() const override { return m_initialized && !m_disposed; }
    QCoro::Task<> setFlashMode(CameraFlashMode mode) override;
    QCoro::Task<> setFocusMode(CameraFocusMode mode) override;
    QCoro::Task<> setExposureMode(CameraExposureMode mode) override;
    QCoro::Task<> setFocusPoint(QPointF point) override;
    QCoro::Task<> setExposurePoint(QPointF point) override;
    QCoro::Task<CameraCapturedFile> takePicture() override;
    bool supportsImageStreaming() const override;
    QCoro::Task<> dispose() override;
    // Null until initialize() succeeds, then the same scene, even after disposal.
    QImage previewFrame() const override { return m_frame; }

private:
    // Not owned; it must stay alive as long as operations are called.
    FakeCameraBackend &m_backend;
    QString m_cameraId;
    QImage m_frame;
    bool m_initialized = false;
    bool m_disposed = false;
};
