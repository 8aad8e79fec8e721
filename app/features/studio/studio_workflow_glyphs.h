/*
 * Gives the story workflow panel names for the icon characters it draws. The values are decimal
 * code points in Unicode's private use area (57344 to 63743), so they show as icons only in text
 * set in the Lucide font.
 */
#pragma once

#include "platform/controls/lucide_glyphs.h"

// Icons of the story workflow panel: further code points of the compiled-in Lucide font.
namespace StudioWorkflowGlyphs {

constexpr char32_t kFilm = 57552;
constexpr char32_t kFilmReel = 58011;
constexpr char32_t kSync = 57669;
constexpr char32_t kRetry = 57668;
constexpr char32_t kSave = 57677;
constexpr char32_t kSubtitles = 58276;
constexpr char32_t kEdit = 57849;
constexpr char32_t kClose = 57778;
constexpr char32_t kForward = 57417;
// Taken from the shared set instead of repeating its number, so the two names cannot drift apart.
constexpr char32_t kPlay = LucideGlyphs::kPlay;
constexpr char32_t kUpload = LucideGlyphs::kUpload;
constexpr char32_t kDownload = LucideGlyphs::kDownload;
constexpr char32_t kPlus = LucideGlyphs::kPlus;
constexpr char32_t kSparkles = 58386;
constexpr char32_t kCheck = 57452;
constexpr char32_t kLink = LucideGlyphs::kLink;
constexpr char32_t kVolume = 57771;
constexpr char32_t kTune = 58010;
constexpr char32_t kChecklist = 57808;

} // namespace StudioWorkflowGlyphs
