#pragma once

#include <QWidget>

#include <type_traits>

// Inherited scopes: a provider widget makes a value available to every widget below it, and
// a widget finds the value by walking up parentWidget() to the nearest provider. Dialogs and
// popovers must be parented inside the window for the walk to reach the window's providers.
//
// A provider is a QWidget subclass with Q_OBJECT. A typical provider offers
//     static const Value *maybeOf(const QWidget *widget)
//     {
//         const auto *scope = nearestScope<MyScope>(widget);
//         return scope ? &scope->value() : nullptr;
//     }
// The walk starts at widget itself, so a provider sees its own value.
template <class Provider> Provider *nearestScope(const QWidget *widget)
{
    static_assert(std::is_base_of_v<QWidget, Provider>, "a scope provider is a widget");
    for (QWidget *current = const_cast<QWidget *>(widget); current;
         current = current->parentWidget()) {
        if (auto *provider = qobject_cast<Provider *>(current))
            return provider;
    }
    return nullptr;
}
