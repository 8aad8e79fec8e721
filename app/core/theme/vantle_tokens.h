#pragma once

#include <QRgb>

// The two layers of visual tokens. Primitives are raw values with no meaning of their own;
// semantic tokens say what a value is used for and refer to primitives. Light and dark differ
// only in which primitives the colour scheme maps its roles to (vantle_color_scheme.cpp).
// Pages never hold a colour, spacing or radius literal: they read these or the theme.

// Primitive colours: the near-monochrome ramp, red for errors only.
namespace VantlePrimitive {
inline constexpr QRgb kWhite = 0xFFFFFFFF;
inline constexpr QRgb kNeutral50 = 0xFFF7F7F7;
inline constexpr QRgb kZinc100 = 0xFFF4F4F5;
inline constexpr QRgb kNeutral100 = 0xFFF0F0F0;
inline constexpr QRgb kNeutral150 = 0xFFEDEDED;
inline constexpr QRgb kNeutral200 = 0xFFE5E5E5;
inline constexpr QRgb kNeutral300 = 0xFFD4D4D4;
inline constexpr QRgb kNeutral400 = 0xFFA3A3A3;
inline constexpr QRgb kNeutral500 = 0xFF737373;
inline constexpr QRgb kNeutral600 = 0xFF525252;
inline constexpr QRgb kZinc700 = 0xFF3F3F46;
inline constexpr QRgb kNeutral700 = 0xFF303030;
inline constexpr QRgb kNeutral720 = 0xFF2E2E2E;
inline constexpr QRgb kNeutral750 = 0xFF2A2A2A;
inline constexpr QRgb kZinc800 = 0xFF27272A;
inline constexpr QRgb kNeutral800 = 0xFF262626;
inline constexpr QRgb kNeutral820 = 0xFF222222;
inline constexpr QRgb kNeutral840 = 0xFF1F1F1F;
inline constexpr QRgb kNeutral860 = 0xFF181818;
inline constexpr QRgb kNeutral870 = 0xFF171717;
inline constexpr QRgb kNeutral880 = 0xFF151515;
inline constexpr QRgb kNeutral900 = 0xFF111111;
inline constexpr QRgb kNeutral950 = 0xFF0B0B0C;
inline constexpr QRgb kNeutral980 = 0xFF050505;
inline constexpr QRgb kBlack = 0xFF000000;
inline constexpr QRgb kRed600 = 0xFFDC2626;
inline constexpr QRgb kRed300 = 0xFFFF8A8A;
inline constexpr QRgb kTransparent = 0x00000000;
} // namespace VantlePrimitive

// Primitive spacing steps, radii and opacities, in logical pixels and fractions.
namespace VantleScale {
inline constexpr int kSpace4 = 4;
inline constexpr int kSpace8 = 8;
inline constexpr int kSpace12 = 12;
inline constexpr int kSpace16 = 16;
inline constexpr int kSpace20 = 20;
inline constexpr int kSpace24 = 24;
inline constexpr int kSpace32 = 32;

inline constexpr int kRadius8 = 8;
inline constexpr int kRadius28 = 28;

inline constexpr qreal kOpacity8 = 0.08;
inline constexpr qreal kOpacity10 = 0.10;
inline constexpr qreal kOpacity12 = 0.12;
inline constexpr qreal kOpacity32 = 0.32;
inline constexpr qreal kOpacity38 = 0.38;
inline constexpr qreal kOpacity40 = 0.40;
inline constexpr qreal kOpacity50 = 0.50;
inline constexpr qreal kOpacity62 = 0.62;
inline constexpr qreal kOpacity72 = 0.72;
inline constexpr qreal kOpacity88 = 0.88;
} // namespace VantleScale

// Semantic spacing, radii and opacities.
namespace VantleToken {
using namespace VantleScale;

inline constexpr int kPaddingXs = kSpace4;   // icon-to-text gaps, tight insets
inline constexpr int kPaddingS = kSpace8;    // between related controls, list row insets
inline constexpr int kPaddingM = kSpace12;   // text field insets, list row horizontal insets
inline constexpr int kPaddingL = kSpace16;   // button insets, card insets
inline constexpr int kPaddingXl = kSpace24;  // dialog insets, page gutters
inline constexpr int kGapSection = kSpace32; // between sections of a page

inline constexpr int kRadiusM = kRadius8;  // buttons, fields, cards, list rows
inline constexpr int kRadiusL = kRadius28; // dialogs

inline constexpr int kControlHeight = 48;        // buttons and text fields
inline constexpr int kCompactControlHeight = 40; // text and icon buttons
inline constexpr int kScrollBarWidth = kSpace12; // scroll bar groove, handle inset inside it

inline constexpr qreal kHoverOpacity = kOpacity8;         // state layer over a hovered control
inline constexpr qreal kPressedOpacity = kOpacity10;      // state layer over a pressed control
inline constexpr qreal kDisabledOpacity = kOpacity38;     // text and icons of a disabled control
inline constexpr qreal kDisabledFillOpacity = kOpacity12; // fill of a disabled control
inline constexpr qreal kSelectionOpacity = kOpacity40;    // selected text behind its glyphs
inline constexpr qreal kBarrierOpacity = kOpacity32;      // scrim behind a dialog
inline constexpr qreal kAppBarOpacity = kOpacity88;       // app bar over scrolled content
inline constexpr qreal kLabelOpacity = kOpacity72;        // field labels
inline constexpr qreal kSubtitleOpacity = kOpacity62;     // secondary lines, muted text
inline constexpr qreal kHintOpacity = kOpacity50;         // placeholders
} // namespace VantleToken
