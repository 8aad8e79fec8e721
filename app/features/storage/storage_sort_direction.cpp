/*
 * Gives a sort direction its wire text; anything but ascending is "desc".
 */
#include "features/storage/storage_sort_direction.h"

using namespace Qt::StringLiterals;

QString storageSortDirectionWireValue(StorageSortDirection direction)
{
    return direction == StorageSortDirection::ascending ? u"asc"_s : u"desc"_s;
}
