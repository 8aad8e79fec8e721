#pragma once

class BinaryMessenger;
class QWidget;

// The entry of the application library, called by the host once its window exists:
// chooses the build's configuration, installs the debug printer and builds the root view
// inside parent. The library talks to the host only through messenger.
// Throws FormatException when the build's configuration breaks a rule.
QWidget *appMain(BinaryMessenger &messenger, QWidget *parent);
