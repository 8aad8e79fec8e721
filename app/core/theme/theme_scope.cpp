#include "core/theme/theme_scope.h"

#include "core/inherited_scope.h"
#include "core/theme/vantle_text_scale_boundary.h"

#include <QEvent>
#include <QStyle>

ThemeScope::ThemeScope(const VantleAppTheme &theme, QWidget *parent)
    : SingleChildWidget(parent), m_theme(theme)
{
    setAutoFillBackground(true);
    styleSubtree();
}

void ThemeScope::setTheme(const VantleAppTheme &theme)
{
    if (theme == m_theme)
        return;
    m_theme = theme;
    styleSubtree();
    Q_EMIT themeChanged();
}

ThemeScope *ThemeScope::scopeOf(const QWidget *widget)
{
    return nearestScope<ThemeScope>(widget);
}

const VantleAppTheme &ThemeScope::of(const QWidget *widget)
{
    if (const ThemeScope *scope = scopeOf(widget))
        return scope->m_theme;
    static const VantleAppTheme light = VantleAppTheme::standard(VantleBrightness::Light);
    return light;
}

VantleTechTokens ThemeScope::techTokens(const QWidget *widget)
{
    const VantleAppTheme &theme = of(widget);
    return theme.techTokens ? *theme.techTokens : VantleTechTokens::fallback();
}

QMetaObject::Connection ThemeScope::onThemeChanged(QWidget *dependent, std::function<void()> update)
{
    ThemeScope *scope = scopeOf(dependent);
    if (!scope)
        return {};
    return connect(scope, &ThemeScope::themeChanged, dependent, std::move(update));
}

void ThemeScope::changeEvent(QEvent *event)
{
    // A move under another text-scale boundary changes the body font.
    if (event->type() == QEvent::ParentChange)
        setFont(m_theme.font(VantleTextScaleBoundary::of(this)));
    QWidget::changeEvent(event);
}

void ThemeScope::styleSubtree()
{
    setPalette(m_theme.palette());
    setFont(m_theme.font(VantleTextScaleBoundary::of(this)));
    setStyleSheet(m_theme.styleSheet());
    // Below a style sheet a widget does not inherit its parent's palette: the sheet copies it in
    // when it polishes the widget, so widgets polished under the previous theme would keep its
    // colours. Parents come before their children here, so each copies a fresh palette. A widget
    // with colours of its own sets them again on themeChanged.
    for (QWidget *widget : findChildren<QWidget *>()) {
        widget->style()->unpolish(widget);
        widget->setPalette(widget->parentWidget()->palette());
        widget->style()->polish(widget);
    }
}
