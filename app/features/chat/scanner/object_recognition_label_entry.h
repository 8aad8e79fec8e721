#pragma once

#include "features/chat/scanner/captured_object_image.h"
#include "features/chat/scanner/object_recognition_result.h"

// One label on the scanner's preview: a result and the photo it came from.
struct ObjectRecognitionLabelEntry
{
    ObjectRecognitionResult result;
    CapturedObjectImage image;
};
