/*
 * Derives the look of Markdown message text from a theme and caches it. The cache's update() calls
 * MarkdownMessageStyle::from only when the theme differs from the last one, so run it before
 * reading style().
 */
#include "features/chat/markdown_message_style.h"

using namespace Qt::StringLiterals;

namespace {

constexpr qreal kCodeScale = 0.95;
constexpr qreal kDefaultBodySize = 14;
constexpr qreal kCodeLineHeight = 1.42;

} // namespace

MarkdownMessageStyle MarkdownMessageStyle::from(const VantleAppTheme &theme)
{
    const VantleColorScheme &scheme = theme.scheme;
    MarkdownMessageStyle style;
    style.paragraph = theme.textTheme.bodyMedium;
    style.code = theme.textTheme.bodyMedium;
    // A body size of 0 or less counts as 14, so code gets 14 * 0.95 = 13.3 and not 0. The
    // paragraph style keeps the theme's own value.
    const qreal bodySize =
        theme.textTheme.bodyMedium.size > 0 ? theme.textTheme.bodyMedium.size : kDefaultBodySize;
    style.code.size = bodySize * kCodeScale;
    style.code.lineHeight = kCodeLineHeight;
    style.code.color = scheme.onSurface;
    style.codeFontFamilies = {u"monospace"_s, u"Menlo"_s, u"Consolas"_s, u"Courier New"_s};
    style.codeBlockBackground =
        scheme.surfaceContainerLow.isValid() ? scheme.surfaceContainerLow : scheme.surface;
    // The scheme has no background pair of its own; on-surface stands in for it.
    style.codeBlockBorder =
        scheme.outlineVariant.isValid() ? scheme.outlineVariant : scheme.onSurface;
    return style;
}

bool MarkdownMessageStyleCache::update(const VantleAppTheme &theme)
{
    // The optional is empty before the first call, so that call builds the style whatever the
    // theme is.
    if (m_theme && *m_theme == theme)
        return false;
    m_theme = theme;
    m_style = MarkdownMessageStyle::from(theme);
    return true;
}
