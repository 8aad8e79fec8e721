/*
 * Declares the controller over Qt's camera, capture, session and sink objects, where the camera
 * and the capture exist only between initialize() and dispose().
 */
#pragma once

#include "platform/camera/camera_controller.h"

#include <QCamera>
#include <QCameraDevice>
#include <QImageCapture>
#include <QMediaCaptureSession>
#include <QVideoSink>

#include <memory>

// One Qt Multimedia camera: the preview through a video sink, photos through QImageCapture
// encoded as JPEG here. No audio input is ever attached.
class QtCameraController : public CameraController
{
    Q_OBJECT

public:
    // Bounds both the start of the camera and each photo: 10,000 ms is ten seconds.
    static constexpr std::chrono::milliseconds kStartLimit{10'000};

    // A null device is accepted here and reported by initialize().
    QtCameraController(QCameraDevice device, CameraResolutionPreset preset);
    ~QtCameraController() override;

    QCoro::Task<> initialize() override;
    bool isInitialized() const override;
    QCoro::Task<> setFlashMode(CameraFlashMode mode) override;
    QCoro::Task<> setFocusMode(CameraFocusMode mode) override;
    QCoro::Task<> setExposureMode(CameraExposureMode mode) override;
    QCoro::Task<> setFocusPoint(QPointF point) override;
    QCoro::Task<> setExposurePoint(QPointF point) override;
    QCoro::Task<CameraCapturedFile> takePicture() override;
    bool supportsImageStreaming() const override { return false; }
    QCoro::Task<> dispose() override;
    QImage previewFrame() const override { return m_frame; }

private:
    // Throws "Uninitialized" unless the camera is running under this controller.
    void requireCamera() const;
    void takeFrame(const QVideoFrame &frame);

    QCameraDevice m_device;
    CameraResolutionPreset m_preset;
    std::unique_ptr<QCamera> m_camera;
    std::unique_ptr<QImageCapture> m_capture;
    // Declared after the camera and the capture, so it is destroyed before them even without
    // dispose().
    QMediaCaptureSession m_session;
    QVideoSink m_sink;
    // Null until the first valid frame; the last one stays after dispose().
    QImage m_frame;
    bool m_initialized = false;
    bool m_disposed = false;
};
