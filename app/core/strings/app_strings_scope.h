#pragma once

#include "core/strings/app_strings.h"

#include "core/single_child_widget.h"
#include <QPointer>

#include <QWidget>

#include <functional>

// Provides the string table to every widget below it. The root wraps each route's content in
// one, so pages, dialogs and popovers parented inside it read their texts from it:
//
//     label->setText(strings(label).loginLabel());
//
// Widgets look the table up when they build or refresh their texts; they never keep it. They
// follow a change of table, or a move under another scope, through a ScopeFollower.
class AppStringsScope : public SingleChildWidget
{
    Q_OBJECT

public:
    explicit AppStringsScope(const AppStrings &strings = AppStrings::english(),
                             QWidget *parent = nullptr);

    const AppStrings &appStrings() const { return *m_strings; }
    // Emits stringsChanged only when strings is the other table: switching between two
    // Chinese locales changes nothing.
    void setStrings(const AppStrings &strings);

    // The nearest scope at or above widget, or nullptr.
    static AppStringsScope *scopeOf(const QWidget *widget);
    // The table of the nearest scope, or nullptr outside any scope.
    static const AppStrings *maybeOf(const QWidget *widget);
    // Calls update whenever the table of dependent's scope changes, for as long as dependent
    // lives. The scope is the one dependent is in now, and stays so when dependent moves:
    // widgets use a ScopeFollower instead. Returns an invalid connection outside any scope.
    static QMetaObject::Connection onStringsChanged(QWidget *dependent,
                                                    std::function<void()> update);

Q_SIGNALS:
    void stringsChanged();

private:
    const AppStrings *m_strings = nullptr;
};

// The table in scope of widget, or the English table outside any scope.
const AppStrings &strings(const QWidget *widget);
