/*
 * Defines the styles of the controls as plain values, one nested struct for each kind of control.
 * VantleAppTheme::standard() fills them through standard(), and they are then read both by painted
 * controls and by the palette and style sheet. The sizes have usable defaults, but colours start
 * out invalid, so a theme built by hand has to set the ones its controls use.
 */
#pragma once

#include "core/theme/vantle_color_scheme.h"
#include "core/theme/vantle_type_scale.h"

// The per-control styles of the theme. Controls paint from these and nothing else; variants
// are named instances (filledButton, outlinedButton ...), not flags.
struct VantleComponentThemes
{
    struct BorderSide
    {
        QColor color;
        qreal width = 1;
        // Each nested struct needs its own comparison: without it the defaulted one of the
        // enclosing struct would be deleted, and themes could no longer be compared.
        bool operator==(const BorderSide &) const = default;
    };

    struct Drawer
    {
        QColor background;
        bool operator==(const Drawer &) const = default;
    };

    struct AppBar
    {
        QColor background;
        QColor foreground;
        qreal elevation = 0;
        bool centerTitle = true;
        VantleTextStyle titleStyle;
        bool operator==(const AppBar &) const = default;
    };

    struct Dialog
    {
        QColor background;
        qreal elevation = 6;
        QColor shadowColor;
        // Applies to hand-built themes; standard() replaces it with kRadiusL.
        int radius = 28;
        QColor iconColor;
        VantleTextStyle titleStyle;
        VantleTextStyle contentStyle;
        QColor barrier;
        // Not assigned by standard(), so this default holds in the standard themes.
        bool antiAliasedClip = true;
        int minWidth = 280;
        int maxWidth = 560;
        bool operator==(const Dialog &) const = default;
    };

    struct Card
    {
        QColor background;
        int radius = 8;
        bool operator==(const Card &) const = default;
    };

    struct Divider
    {
        QColor color;
        int space = 24;
        qreal thickness = 1;
        bool operator==(const Divider &) const = default;
    };

    struct TextField
    {
        // The flags of this struct are likewise left at their defaults by standard().
        bool filled = true;
        QColor fill;
        bool dense = false;
        // The label floats above the text once the field has focus or content.
        bool floatingLabelWhenNeeded = true;
        bool labelAlignedToStart = true;
        int radius = 8;
        BorderSide enabledBorder;
        BorderSide focusedBorder;
        BorderSide errorBorder;
        // Error and focus together have a border of their own, so a control picks one of the four
        // and does not have to merge two.
        BorderSide focusedErrorBorder;
        VantleTextStyle labelStyle;
        VantleTextStyle hintStyle;
        bool operator==(const TextField &) const = default;
    };

    struct Button
    {
        // 0 means that the style sets no minimum, as for text and icon buttons.
        int minHeight = 0;
        int radius = 8;
        QColor background; // transparent for outlined, text and icon buttons
        QColor foreground;
        BorderSide border; // width 0 when unbordered
        VantleTextStyle textStyle;
        bool operator==(const Button &) const = default;
    };

    struct ListRow
    {
        int radius = 8;
        QColor iconColor;
        QColor textColor;
        VantleTextStyle titleStyle;
        VantleTextStyle subtitleStyle;
        bool operator==(const ListRow &) const = default;
    };

    struct Progress
    {
        QColor color;
        bool operator==(const Progress &) const = default;
    };

    QColor pageBackground; // also the canvas
    Drawer drawer;
    AppBar appBar;
    Dialog dialog;
    Card card;
    Divider divider;
    TextField textField;
    Button filledButton;
    Button outlinedButton;
    Button textButton;
    Button iconButton;
    ListRow listRow;
    Progress progress;

    // Reads the scheme's brightness as well as its colours. A hand-built dark scheme has to set
    // it, because the default is Light and would give white cards and fields.
    static VantleComponentThemes standard(const VantleColorScheme &scheme,
                                          const VantleTypeScale &type);

    // Part of the theme comparison with which ThemeScope::setTheme() skips restyling; a single
    // differing field is enough to restyle the subtree.
    bool operator==(const VantleComponentThemes &) const = default;
};
