/*
 * Lists the sort fields and gives each its wire text.
 */
#include "features/storage/storage_sort_field.h"

using namespace Qt::StringLiterals;

// Kept by hand: a new enumerator has to be added here and in the switch below.
QList<StorageSortField> allStorageSortFields()
{
    return {StorageSortField::updated,
            StorageSortField::name,
            StorageSortField::type,
            StorageSortField::size,
            StorageSortField::source};
}

QString storageSortFieldWireValue(StorageSortField field)
{
    switch (field) {
    case StorageSortField::updated:
        return u"updated"_s;
    case StorageSortField::name:
        return u"name"_s;
    case StorageSortField::type:
        return u"type"_s;
    case StorageSortField::size:
        return u"size"_s;
    case StorageSortField::source:
        return u"source"_s;
    }
    // Reached only by a value outside the enumerators, which then sorts as updated.
    return u"updated"_s;
}
