#pragma once

#include "core/theme/vantle_theme_extension.h"

#include <QColor>

#include <array>

// The application's own ten extra colours, carried by the theme. Only three are read; the
// others travel with the set so that it keeps its shape.
class VantleTechTokens final : public VantleThemeExtension
{
public:
    static constexpr int kCount = 10;
    using Colors = std::array<QColor, kCount>;

    explicit VantleTechTokens(const Colors &colors) : m_colors(colors) {}

    static VantleTechTokens light();
    static VantleTechTokens dark();
    // What a view gets under a theme that carries no set.
    static VantleTechTokens fallback();

    const Colors &colors() const { return m_colors; }
    // Used for the page background of tech backgrounds.
    QColor pageBackground() const { return m_colors[0]; }
    // Used for the fill of tech panels.
    QColor panelFill() const { return m_colors[3]; }
    // Used for the border of tech panels and of the sign-in header.
    QColor panelBorder() const { return m_colors[5]; }

    // Each colour interpolated linearly towards other's at t; this set unchanged when other is
    // null or not a tech-token set.
    VantleTechTokens lerp(const VantleThemeExtension *other, qreal t) const;

    bool operator==(const VantleTechTokens &other) const { return m_colors == other.m_colors; }

private:
    Colors m_colors;
};
