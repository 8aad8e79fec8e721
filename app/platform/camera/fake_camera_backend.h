#pragma once

#include "platform/camera/camera_backend.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

class AsyncWakeup;
class FakeCameraController;

// Cameras without hardware, for the tests and the dev flavour's scanner: a listing, a fixed
// JPEG for every photo, and any operation made to fail with a chosen code. Initialising can
// be held until released, to stand for a camera that is slow to open.
class FakeCameraBackend : public CameraBackend
{
public:
    struct Behaviour
    {
        QList<CameraDescription> cameras{{QStringLiteral("fake-back"),
                                          QStringLiteral("Fake back camera"),
                                          CameraLensDirection::back}};
        // A code makes the operation throw CameraException with it.
        std::optional<QString> listError;
        std::optional<QString> initializeError;
        std::optional<QString> flashError;
        std::optional<QString> torchError;
        std::optional<QString> focusModeError;
        std::optional<QString> exposureModeError;
        std::optional<QString> focusPointError;
        std::optional<QString> exposurePointError;
        std::optional<QString> captureError;
        std::optional<QString> disposeError;
        // None: the fixed JPEG.
        std::optional<QByteArray> captureBytes;
        QString captureMimeType = QStringLiteral("image/jpeg");
        QString captureFileName = QStringLiteral("capture.jpg");
        bool holdInitialize = false;
        bool supportsImageStreaming = false;
    };

    FakeCameraBackend();
    explicit FakeCameraBackend(Behaviour behaviour);
    ~FakeCameraBackend() override;

    Behaviour &behaviour() { return m_behaviour; }

    QCoro::Task<QList<CameraDescription>> availableCameras() override;
    std::unique_ptr<CameraController> createController(const CameraDescription &camera,
                                                       CameraResolutionPreset preset,
                                                       bool enableAudio) override;

    // Lets every held initialisation go on.
    void releaseInitialize();

    // What was asked of the fake.
    int listings() const { return m_listings; }
    QList<QString> createdCameraIds() const { return m_createdIds; }
    QList<bool> createdWithAudio() const { return m_createdWithAudio; }
    QList<CameraResolutionPreset> createdPresets() const { return m_createdPresets; }
    int disposals() const { return m_disposals; }
    // Controllers still alive and not disposed.
    int openControllers() const;
    QList<CameraFlashMode> flashModes() const { return m_flashModes; }
    int captures() const { return m_captures; }

    // The fixed photo: a 640 by 480 JPEG of previewScene().
    static QByteArray fixedJpeg();
    static QImage previewScene();
    // Throws CameraException with code when one is given.
    static void throwIfSet(const std::optional<QString> &code);

private:
    friend class FakeCameraController;

    Behaviour m_behaviour;
    std::vector<std::shared_ptr<AsyncWakeup>> m_held;
    int m_listings = 0;
    QList<QString> m_createdIds;
    QList<bool> m_createdWithAudio;
    QList<CameraResolutionPreset> m_createdPresets;
    int m_disposals = 0;
    QList<CameraFlashMode> m_flashModes;
    int m_captures = 0;
    QList<QPointer<FakeCameraController>> m_controllers;
};
