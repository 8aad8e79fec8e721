/*
 * Gives the lineup's painted widgets an accessible interface. install() registers a factory with
 * Qt, which calls it with a class name and an object; the factory picks the role, and the
 * interface answers with the widget's accessible name.
 */
#include "features/marketplace/lineup/marketplace_lineup_accessible.h"

#include "features/marketplace/lineup/marketplace_lineup_card.h"
#include "features/marketplace/lineup/marketplace_lineup_rating.h"
#include "features/marketplace/lineup/marketplace_lineup_status.h"

namespace {

QAccessibleInterface *accessibleFor(const QString &className, QObject *object)
{
    auto *widget = qobject_cast<QWidget *>(object);
    if (widget == nullptr)
        return nullptr;
    // Names come from the meta-objects, so renaming a class keeps the match.
    if (className == QLatin1String(MarketplaceLineupRating::staticMetaObject.className()) ||
        className == QLatin1String(MarketplaceLineupStatus::staticMetaObject.className()))
        return new MarketplaceLineupAccessible(widget, QAccessible::StaticText);
    if (className == QLatin1String(MarketplaceLineupCard::staticMetaObject.className()))
        return new MarketplaceLineupAccessible(widget, QAccessible::Grouping);
    // Null tells Qt that this factory does not handle the class, leaving it to others.
    return nullptr;
}

} // namespace

MarketplaceLineupAccessible::MarketplaceLineupAccessible(QWidget *widget, QAccessible::Role role)
    : QAccessibleWidget(widget, role)
{}

QString MarketplaceLineupAccessible::text(QAccessible::Text kind) const
{
    // The name is returned exactly as set on the widget; other kinds of text keep Qt's handling.
    if (kind == QAccessible::Name)
        return widget()->accessibleName();
    return QAccessibleWidget::text(kind);
}

void MarketplaceLineupAccessible::install()
{
    static const bool installed = [] {
        QAccessible::installFactory(accessibleFor);
        return true;
    }();
    Q_UNUSED(installed);
}
