#pragma once

#include "features/chat/scanner/capture_readiness.h"
#include "features/chat/scanner/captured_object_image.h"
#include "features/chat/scanner/object_recognition_label_slots.h"
#include "features/chat/scanner/object_recognition_result.h"
#include "features/chat/scanner/scanner_texts.h"

#include "platform/camera/camera_controller.h"

#include "core/app_lifecycle.h"
#include "core/task_owner.h"

#include <QByteArray>
#include <QCoroTask>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>

class AppStrings;
class CameraBackend;
class CameraException;

// The object scanner's camera, capture and labels. Every camera start takes a new
// generation; a start, capture or recognition that finds a newer generation, another
// controller or the state gone touches nothing and releases what it opened. The lifecycle
// drives the camera: inactive, paused and detached release it, resumed opens it again.
class ObjectScannerState : public QObject
{
    Q_OBJECT

public:
    static constexpr qsizetype kMaxCaptureBytes = 6 * 1024 * 1024;

    using RecognizeObject = std::function<QCoro::Task<ObjectRecognitionResult>(
        QByteArray imageBytes, QString mimeType, QString locale)>;
    enum class Failure {
        cameraAccessDenied,
        noCamera,
        cameraStartFailed,
        captureTooLarge,
        captureFailed
    };

    // The backend and the lifecycle outlive the state.
    ObjectScannerState(CameraBackend &backend,
                       RecognizeObject recognizeObject,
                       AppLifecycle &lifecycle,
                       QObject *parent = nullptr);
    // Drops late results and releases the camera in the background.
    ~ObjectScannerState() override;

    void setStrings(const AppStrings &strings);
    // Follows the lifecycle and opens the camera.
    void start();

    QCoro::Task<> initializeCamera();
    QCoro::Task<> disposeCamera(bool invalidateInitialization = true);
    QCoro::Task<> takePicture();
    QCoro::Task<> toggleTorch();
    void handleLifecycle(AppLifecycle::State state);

    CameraController *controller() const { return m_controller.get(); }
    bool hasInitializedCamera() const { return m_controller && m_controller->isInitialized(); }
    quint64 cameraGeneration() const { return m_cameraGeneration; }
    bool isInitializing() const { return m_initializing; }
    bool isCapturing() const { return m_capturing; }
    bool isTorchEnabled() const { return m_torchEnabled; }
    bool automaticCaptureUnavailable() const { return m_automaticCaptureUnavailable; }
    double readinessProgress() const { return m_readinessProgress; }
    CaptureReadinessHint readinessHint() const { return m_readinessHint; }
    const std::optional<Failure> &failure() const { return m_failure; }
    // The failure in the current language; none without one.
    std::optional<QString> errorMessage() const;
    QString statusText() const;
    const ObjectRecognitionLabelSlots &labelSlots() const { return m_labels; }

    static Failure failureForCameraStart(const CameraException &exception);
    static QString failureText(const ScannerTexts &texts, Failure failure);
    static QString hintText(const ScannerTexts &texts, CaptureReadinessHint hint);

Q_SIGNALS:
    void changed();
    // A message for a toast.
    void toastRequested(const QString &message);

private:
    QCoro::Task<> startImageAnalysis(std::shared_ptr<CameraController> controller);
    QCoro::Task<> resumeImageAnalysis(std::shared_ptr<CameraController> controller);
    QCoro::Task<> recognize(CapturedObjectImage image);
    void failCapture(Failure failure);
    static void releaseInBackground(std::shared_ptr<CameraController> controller);
    ScannerTexts texts() const { return ScannerTexts(*m_strings); }

    CameraBackend &m_backend;
    RecognizeObject m_recognizeObject;
    AppLifecycle &m_lifecycle;
    const AppStrings *m_strings;
    std::shared_ptr<CameraController> m_controller;
    CaptureReadinessDetector m_readiness;
    ObjectRecognitionLabelSlots m_labels;
    quint64 m_cameraGeneration = 0;
    quint64 m_recognitionGeneration = 0;
    bool m_initializing = true;
    bool m_capturing = false;
    bool m_torchEnabled = false;
    bool m_automaticCaptureUnavailable = false;
    double m_readinessProgress = 0;
    CaptureReadinessHint m_readinessHint = CaptureReadinessHint::scanning;
    std::optional<Failure> m_failure;
    bool m_started = false;
    // Set while the state is destroyed; continuations test their guard first.
    bool m_disposed = false;
    TaskOwner m_tasks;
};
