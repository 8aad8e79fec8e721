#pragma once

#include "platform/navigation/app_area_registry.h"

#include <QObject>
#include <QVariantMap>

#include <functional>

class AppNavigator;
class QWidget;

// Opens the areas' pages by id. Pages find it through the widget tree (of), the way they
// find their navigator, so no page knows another area's page type.
class AppRouter : public QObject
{
    Q_OBJECT

public:
    // The navigator a page asked for from context lands on (the root's content navigator
    // rule); null when there is none.
    using NavigatorFor = std::function<AppNavigator *(const QWidget *context)>;
    enum class Origin { page, rail };

    AppRouter(const AppAreaRegistry &registry,
              NavigatorFor navigatorFor,
              QObject *parent = nullptr);

    // The router of the nearest AppRouterScope at or above widget, or null.
    static AppRouter *of(const QWidget *widget);

    const AppAreaRegistry &registry() const { return m_registry; }

    // Pushes the area's page on the navigator for context, tagged with the area's rail
    // destination. False when the area is unknown or nothing could take the page.
    bool open(const QString &areaId,
              const QVariantMap &arguments = {},
              const QWidget *context = nullptr,
              Origin origin = Origin::page);
    // A fresh page of the area, for callers that place it themselves (a settings pane);
    // null for an unknown area. The caller takes ownership.
    QWidget *build(const QString &areaId,
                   const QVariantMap &arguments = {},
                   const QWidget *context = nullptr) const;
    QWidget *build(const AppArea &area, const QVariantMap &arguments, const QWidget *context) const;

private:
    const AppAreaRegistry &m_registry;
    NavigatorFor m_navigatorFor;
};
