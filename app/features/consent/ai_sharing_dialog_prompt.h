#pragma once

#include "core/consent/ai_sharing_controller.h"

class QWidget;

// The consent dialog as the controller's prompt, opened over the root navigator that
// overlayHost (a widget inside the window's content) is in. Without a host or a navigator
// above it the prompt cannot ask and fails.
AiSharingPrompt aiSharingDialogPrompt(QWidget *overlayHost);
