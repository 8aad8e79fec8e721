#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QImage>
#include <QObject>
#include <QPointF>
#include <QString>

enum class CameraFlashMode { off, torch };
enum class CameraFocusMode { automatic, locked };
enum class CameraExposureMode { automatic, locked };
enum class CameraResolutionPreset { low, medium, high };

// One photo as the camera took it.
struct CameraCapturedFile
{
    QByteArray bytes;
    // Empty when the camera does not say.
    QString mimeType;
    QString fileName;
};

// One opened camera. Every operation may throw CameraException; after dispose() none may be
// called again.
class CameraController : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    virtual QCoro::Task<> initialize() = 0;
    virtual bool isInitialized() const = 0;
    virtual QCoro::Task<> setFlashMode(CameraFlashMode mode) = 0;
    virtual QCoro::Task<> setFocusMode(CameraFocusMode mode) = 0;
    virtual QCoro::Task<> setExposureMode(CameraExposureMode mode) = 0;
    // Points in the frame, (0, 0) top left to (1, 1) bottom right.
    virtual QCoro::Task<> setFocusPoint(QPointF point) = 0;
    virtual QCoro::Task<> setExposurePoint(QPointF point) = 0;
    virtual QCoro::Task<CameraCapturedFile> takePicture() = 0;
    // Whether frames can be streamed for analysis.
    virtual bool supportsImageStreaming() const = 0;
    virtual QCoro::Task<> dispose() = 0;

    // The newest preview frame, upright; null before the first one.
    virtual QImage previewFrame() const = 0;

Q_SIGNALS:
    void previewFrameChanged();
};
