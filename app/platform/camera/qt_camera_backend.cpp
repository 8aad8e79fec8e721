/*
 * Turns the video inputs of Qt Multimedia into descriptions, and a description back into a
 * controller. The id text is the only link between the two steps, as the devices are listed afresh
 * each time.
 */
#include "platform/camera/qt_camera_backend.h"

#include "platform/camera/qt_camera_controller.h"

#include <QMediaDevices>

QCoro::Task<QList<CameraDescription>> QtCameraBackend::availableCameras()
{
    QList<CameraDescription> cameras;
    const QList<QCameraDevice> devices = QMediaDevices::videoInputs();
    for (const QCameraDevice &device : devices) {
        CameraDescription camera;
        // Must be the same conversion createController() compares with, or no id would match.
        camera.id = QString::fromUtf8(device.id());
        camera.name = device.description();
        switch (device.position()) {
        case QCameraDevice::BackFace:
            camera.lensDirection = CameraLensDirection::back;
            break;
        case QCameraDevice::FrontFace:
            camera.lensDirection = CameraLensDirection::front;
            break;
        // Qt knows no side for it, so it counts as external.
        case QCameraDevice::UnspecifiedPosition:
            camera.lensDirection = CameraLensDirection::external;
            break;
        }
        cameras.append(camera);
    }
    co_return cameras;
}

std::unique_ptr<CameraController> QtCameraBackend::createController(const CameraDescription &camera,
                                                                    CameraResolutionPreset preset,
                                                                    bool)
{
    // Audio is never attached: the scanner takes photos only.
    const QList<QCameraDevice> devices = QMediaDevices::videoInputs();
    for (const QCameraDevice &device : devices) {
        if (QString::fromUtf8(device.id()) == camera.id)
            return std::make_unique<QtCameraController>(device, preset);
    }
    // No device has this id, perhaps because it was unplugged after listing. The controller gets a
    // null device and its initialize() throws "NoCamera", so callers never receive null.
    return std::make_unique<QtCameraController>(QCameraDevice(), preset);
}
