#pragma once

#include "platform/camera/camera_controller.h"
#include "platform/camera/camera_description.h"

#include <QCoroTask>
#include <QList>

#include <memory>

// Where cameras come from: the platform's, or a fake for tests and the dev flavour.
class CameraBackend
{
public:
    virtual ~CameraBackend() = default;

    virtual QCoro::Task<QList<CameraDescription>> availableCameras() = 0;
    // A controller for camera, not yet initialised.
    virtual std::unique_ptr<CameraController> createController(const CameraDescription &camera,
                                                               CameraResolutionPreset preset,
                                                               bool enableAudio) = 0;

    // The platform's cameras (Qt Multimedia, loaded on first use). A library that cannot be
    // loaded lists no camera.
    static std::unique_ptr<CameraBackend> createSystem();
};
