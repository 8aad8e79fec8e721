// The entry of libkestrin_camera, the cameras of Qt Multimedia.
#include "platform/camera/qt_camera_backend.h"

extern "C" Q_DECL_EXPORT CameraBackend *kestrinCreateCameraBackend()
{
    return new QtCameraBackend;
}
