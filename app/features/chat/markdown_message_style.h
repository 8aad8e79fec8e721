#pragma once

#include "core/theme/vantle_app_theme.h"
#include "core/theme/vantle_text_style.h"

#include <QColor>
#include <QStringList>

#include <optional>

// The look of message text drawn as Markdown, derived from the theme.
struct MarkdownMessageStyle
{
    VantleTextStyle paragraph;
    // Inline code: the body style in a monospace family at 0.95 of the body size.
    VantleTextStyle code;
    QStringList codeFontFamilies;
    // First-level headings keep the renderer's default on the desktop.
    std::optional<VantleTextStyle> heading1;
    qreal codeBlockPadding = 10;
    QColor codeBlockBackground;
    qreal codeBlockBorderWidth = 1;
    QColor codeBlockBorder;
    qreal codeBlockRadius = 8;
    qreal blockSpacing = 8;

    static MarkdownMessageStyle from(const VantleAppTheme &theme);

    bool operator==(const MarkdownMessageStyle &) const = default;
};

// Keeps the style of the theme it was last built for and rebuilds only when the theme
// changes.
class MarkdownMessageStyleCache
{
public:
    // True when the style had to be built (first call or another theme).
    bool update(const VantleAppTheme &theme);
    const MarkdownMessageStyle &style() const { return m_style; }

private:
    std::optional<VantleAppTheme> m_theme;
    MarkdownMessageStyle m_style;
};
