#pragma once

#include "platform/camera/camera_backend.h"

// The cameras Qt Multimedia lists, in the library loaded on first use.
class QtCameraBackend : public CameraBackend
{
public:
    QCoro::Task<QList<CameraDescription>> availableCameras() override;
    std::unique_ptr<CameraController> createController(const CameraDescription &camera,
                                                       CameraResolutionPreset preset,
                                                       bool enableAudio) override;
};
