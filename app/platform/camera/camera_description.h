#pragma once

#include <QString>

enum class CameraLensDirection { front, back, external };

// One camera the backend offers.
struct CameraDescription
{
    QString id;
    QString name;
    CameraLensDirection lensDirection = CameraLensDirection::external;
};
