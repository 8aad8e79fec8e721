#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

class AppStrings;
class AppStringsScope;
class ThemeScope;

// Keeps a widget on the string table and the theme of the scopes it sits in, in place of an
// event() override that looks them up again. Declared as the widget's last member, so it goes
// before the state its callbacks use:
//
//     ScopeFollower m_scopes{this, ScopeFollower::texts([this] { refreshTexts(); })};
//     ScopeFollower m_scopes{this, ScopeFollower::both([this] { rebuild(); }), {.polish = true}};
//
// A callback runs when its scope's value changes. All of them run once whenever the widget
// itself is reparented or shown, as a refresh may read more than the scopes (the text scale,
// the screen). When an ancestor is reparented, only those whose value now differs run. The
// widget's constructor does the first refresh itself.
class ScopeFollower : public QObject
{
    Q_OBJECT

public:
    using Refresh = std::function<void()>;

    struct Callbacks
    {
        Refresh texts;
        Refresh style;
        // For either change: called once where both would be.
        Refresh any;
    };

    struct Options
    {
        // Refresh when the widget is polished, and not before: for widgets measured before they
        // are shown, whose refresh must see the style that polishing applies.
        bool polish = false;
        // On the widget's own reparenting or showing, refresh only what changed: for widgets
        // whose refresh rebuilds them.
        bool onlyOnChange = false;
    };

    // On a change of the strings table, of the theme, of either, or each to its own.
    static Callbacks texts(Refresh refresh) { return {.texts = std::move(refresh)}; }
    static Callbacks style(Refresh refresh) { return {.style = std::move(refresh)}; }
    static Callbacks both(Refresh refresh) { return {.any = std::move(refresh)}; }
    static Callbacks each(Refresh texts, Refresh style)
    {
        return {.texts = std::move(texts), .style = std::move(style)};
    }

    // Follows the scopes above widget, which may be another than the one owning the follower.
    ScopeFollower(QWidget *widget, Callbacks callbacks, Options options);
    ScopeFollower(QWidget *widget, Callbacks callbacks);
    ~ScopeFollower() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // What a placement refreshes: nothing, what changed, or all.
    enum class Placement { none, changed, all };

    void follow(Placement refresh);
    Placement unlessUnpolished(Placement refresh) const;
    void watchAncestors();
    void stopWatching();
    void notify(bool texts, bool style);

    bool followsTexts() const { return m_callbacks.texts || m_callbacks.any; }
    bool followsStyle() const { return m_callbacks.style || m_callbacks.any; }

    QPointer<QWidget> m_widget;
    Callbacks m_callbacks;
    Options m_options;
    // Held as widgets: a scope being destroyed is no longer of its own type, and a typed
    // QPointer would cast it as if it were while its children are told of the change.
    QPointer<QWidget> m_stringsScope;
    // The table last followed, to tell a move under another language from one under the same.
    const AppStrings *m_table = nullptr;
    QPointer<QWidget> m_themeScope;
    bool m_inThemeScope = false;
    // The widgets between the widget and its farthest scope: a move of one changes the scopes.
    QList<QPointer<QWidget>> m_ancestors;
    QMetaObject::Connection m_stringsConnection;
    QMetaObject::Connection m_themeConnection;
};
