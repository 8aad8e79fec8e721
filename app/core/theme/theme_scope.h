#pragma once

#include "core/theme/vantle_app_theme.h"

#include "core/single_child_widget.h"
#include <QPointer>

#include <QWidget>

#include <functional>

// Provides the theme to every widget below it and styles that subtree (palette, style sheet,
// body font at the text scale in scope), so two themes can live side by side:
//
//     const VantleAppTheme &theme = ThemeScope::of(this);
//
// Widgets look the theme up when they paint or refresh; they never keep a copy. They follow a
// change of theme, or a move under another scope, through a ScopeFollower.
class ThemeScope : public SingleChildWidget
{
    Q_OBJECT

public:
    explicit ThemeScope(
        const VantleAppTheme &theme = VantleAppTheme::standard(VantleBrightness::Light),
        QWidget *parent = nullptr);

    const VantleAppTheme &theme() const { return m_theme; }
    // Emits themeChanged only when theme differs from the current one.
    void setTheme(const VantleAppTheme &theme);

    static ThemeScope *scopeOf(const QWidget *widget);
    // The nearest scope's theme; the light standard theme outside any scope.
    static const VantleAppTheme &of(const QWidget *widget);
    // The theme's tech tokens, or the fall-back set when the theme carries none.
    static VantleTechTokens techTokens(const QWidget *widget);
    // Calls update whenever the theme of dependent's scope changes, for as long as dependent
    // lives, from the scope dependent is in now even after it moves: widgets use a
    // ScopeFollower instead. Invalid outside any scope.
    static QMetaObject::Connection onThemeChanged(QWidget *dependent, std::function<void()> update);

Q_SIGNALS:
    void themeChanged();

protected:
    void changeEvent(QEvent *event) override;

private:
    void styleSubtree();

    VantleAppTheme m_theme;
};
