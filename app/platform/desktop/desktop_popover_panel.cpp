/*
 * Supplies two popover looks built from the theme, and a panel that wraps its content in a padded,
 * rounded card. The panel stores a function rather than a finished style, so each layout or paint
 * that asks for the style gets one made from the content's current theme. The shadow values are
 * not used in the panel's own painting; its parent reads them through panelStyle().
 */
#include "platform/desktop/desktop_popover_panel.h"

#include "core/theme/theme_scope.h"
#include "core/theme/vantle_tokens.h"

#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

using namespace VantleToken;

namespace {

constexpr int kMenuRadius = kRadiusM * 2;
constexpr qreal kMenuElevation = kSpace8;

// A default-constructed QColor is invalid, so a theme that leaves a colour unset gets the
// fallback. A valid but fully transparent colour is kept.
QColor orFallback(const QColor &color, const QColor &fallback)
{
    return color.isValid() ? color : fallback;
}

} // namespace

DesktopPopoverPanelStyle DesktopPopoverPanelStyle::dialog(const VantleAppTheme &theme)
{
    // Border and padding are not set here and keep the struct's defaults.
    const auto &dialog = theme.components.dialog;
    DesktopPopoverPanelStyle style;
    style.background = dialog.background;
    style.radius = dialog.radius;
    style.elevation = dialog.elevation;
    style.shadow = orFallback(theme.scheme.shadow, QColor::fromRgba(VantlePrimitive::kBlack));
    style.minWidth = dialog.minWidth;
    return style;
}

DesktopPopoverPanelStyle DesktopPopoverPanelStyle::menu(const VantleAppTheme &theme)
{
    const VantleColorScheme &scheme = theme.scheme;
    DesktopPopoverPanelStyle style;
    style.background = orFallback(scheme.surfaceContainerHigh, scheme.surface);
    style.border = orFallback(scheme.outlineVariant, theme.colors.textPrimary);
    style.borderWidth = 1;
    style.radius = kMenuRadius;
    style.padding = kPaddingXs;
    style.elevation = kMenuElevation;
    style.shadow = orFallback(scheme.shadow, QColor::fromRgba(VantlePrimitive::kBlack));
    return style;
}

DesktopPopoverPanel::DesktopPopoverPanel(QWidget *content, StyleFor styleFor, QWidget *parent)
    : QWidget(parent)
    , m_content(content)
    , m_styleFor(styleFor)
    // The content's scope, as the style is taken from there.
    , m_scopes(content,
               ScopeFollower::style([this] {
                   // The parent is repainted as well, because it draws the shadow from this
                   // panel's style.
                   update();
                   if (parentWidget())
                       parentWidget()->update();
               }),
               {.onlyOnChange = true})
{
    setObjectName(QStringLiteral("desktop-popover-panel"));
    auto *layout = new QVBoxLayout(this);
    // panelStyle() reads the content and the style function, both set in the initialiser list. The
    // padding is read once here.
    const int padding = panelStyle().padding;
    layout->setContentsMargins(padding, padding, padding, padding);
    layout->setSpacing(0);
    layout->addWidget(content);
}

DesktopPopoverPanelStyle DesktopPopoverPanel::panelStyle() const
{
    // From the content: a popover that took its opener's theme wraps the content in a scope.
    return m_styleFor(ThemeScope::of(m_content));
}

// +--- radius ---------------------+
// | padding                        |
// |   content                      |
// +--------------------------------+  border inside the bounds
void DesktopPopoverPanel::paintEvent(QPaintEvent *)
{
    const DesktopPopoverPanelStyle style = panelStyle();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A pen is centred on its path, so half its width would fall outside the widget and be
    // clipped. A 1 px border moves the path in by 0.5 px.
    const qreal inset = style.borderWidth / 2;
    const QRectF bounds = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    // Qt draws a pen of width zero as a one pixel line, so having no border takes an explicit
    // NoPen.
    p.setPen(style.borderWidth > 0 ? QPen(style.border, style.borderWidth) : QPen(Qt::NoPen));
    p.setBrush(style.background);
    p.drawRoundedRect(bounds, style.radius, style.radius);
}

void DesktopPopoverPanel::mousePressEvent(QMouseEvent *event)
{
    // An ignored press would travel up to the parent barrier and could close the popover;
    // accepting it keeps clicks on the padding harmless.
    event->accept();
}
