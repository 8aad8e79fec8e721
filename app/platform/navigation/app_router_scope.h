#pragma once

#include "core/inherited_scope.h"
#include "core/single_child_widget.h"

#include <QPointer>

class AppRouter;

// Makes the application's router reachable from every page, dialog and popover below it.
class AppRouterScope : public SingleChildWidget
{
    Q_OBJECT

public:
    explicit AppRouterScope(AppRouter *router, QWidget *parent = nullptr);

    AppRouter *router() const { return m_router; }

private:
    QPointer<AppRouter> m_router;
};
