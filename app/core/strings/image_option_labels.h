#pragma once

#include "core/strings/code_label.h"

#include <span>

// The labels of the image page's option values and option groups, in display order; the
// same keys in both languages.
std::span<const CodeLabel> imageOptionLabels();
