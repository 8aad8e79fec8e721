/*
 * Gives the views as a list and maps each to its text for the service. The texts are spelled out
 * rather than derived, so renaming an enumerator leaves them unchanged.
 */
#include "features/storage/storage_view.h"

using namespace Qt::StringLiterals;

QList<StorageView> allStorageViews()
{
    return {StorageView::all,
            StorageView::mine,
            StorageView::organization,
            StorageView::shared,
            StorageView::uploads,
            StorageView::workspace,
            StorageView::favorites,
            StorageView::archived,
            StorageView::deleted};
}

QString storageViewWireValue(StorageView view)
{
    // With no default case, compilers that check enum switches can warn here when a view is added.
    switch (view) {
    case StorageView::all:
        return u"all"_s;
    case StorageView::mine:
        return u"mine"_s;
    case StorageView::organization:
        return u"organization"_s;
    case StorageView::shared:
        return u"shared"_s;
    case StorageView::uploads:
        return u"uploads"_s;
    case StorageView::workspace:
        return u"workspace"_s;
    case StorageView::favorites:
        return u"favorites"_s;
    case StorageView::archived:
        return u"archived"_s;
    case StorageView::deleted:
        return u"deleted"_s;
    }
    // Reached only by a value that matches no enumerator.
    return u"all"_s;
}
