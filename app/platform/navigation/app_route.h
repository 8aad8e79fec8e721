#pragma once

#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <utility>

// One entry of an AppNavigator: a full-window page, or a dialog or popover drawn above the
// route below it. Every route covers the navigator's whole area; an overlay's widget is its
// own (transparent) barrier and places its panel inside.
struct AppRoute
{
    enum class Kind { page, dialog, popover };

    Kind kind = Kind::page;
    QPointer<QWidget> widget;
    QString name;
    // What the route belongs to, for whoever reads the stack (the rail's destination).
    QVariant argument;
    // An opaque route hides every route below it; an overlay keeps the one below visible.
    bool opaque = true;
    // Escape pops a dialog or popover that allows it (the barrier click of the popover view
    // reads the same flag).
    bool dismissible = true;
    // Asked before an ordinary pop (Escape, the back button, the return to the first route),
    // with no side effects; false keeps the route. Empty allows.
    std::function<bool()> allowPop;
    // Called when an ordinary pop was refused, so that the route can ask about unsaved work
    // and pop itself afterwards.
    std::function<void()> onPopRefused;

    bool isOverlay() const { return kind != Kind::page; }
    bool allowsPop() const { return !allowPop || allowPop(); }

    static AppRoute page(QWidget *widget, QString name = {}, QVariant argument = {})
    {
        return make(Kind::page, widget, std::move(name), std::move(argument));
    }
    static AppRoute dialog(QWidget *widget, QString name = {}, QVariant argument = {})
    {
        return make(Kind::dialog, widget, std::move(name), std::move(argument));
    }
    static AppRoute popover(QWidget *widget, QString name = {}, QVariant argument = {})
    {
        return make(Kind::popover, widget, std::move(name), std::move(argument));
    }

private:
    static AppRoute make(Kind kind, QWidget *widget, QString name, QVariant argument)
    {
        AppRoute route;
        route.kind = kind;
        route.widget = widget;
        route.name = std::move(name);
        route.argument = std::move(argument);
        route.opaque = kind == Kind::page;
        return route;
    }
};
