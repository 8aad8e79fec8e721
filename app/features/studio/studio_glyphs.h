#pragma once

#include "platform/controls/lucide_glyphs.h"

// The studio's icons, shared by the mode cards and the list cards of the same kind.
namespace StudioGlyphs {

constexpr char32_t kStory = LucideGlyphs::kDocument;
constexpr char32_t kCanvas = LucideGlyphs::kLayoutGrid;

} // namespace StudioGlyphs
