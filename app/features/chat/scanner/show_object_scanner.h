#pragma once

#include "features/chat/scanner/object_scanner_state.h"

#include <QCoroTask>

class QWidget;

// Pushes the object scanner as a full-window page on the root navigator of context and
// completes when it is closed. Throws AppException when there is no navigator to push on.
QCoro::Task<> showObjectScanner(QWidget *context,
                                CameraBackend &backend,
                                ObjectScannerState::RecognizeObject recognizeObject);
