#pragma once

#include <QString>

enum class StorageSortDirection { ascending, descending };

// "asc" or "desc", as the service reads it.
QString storageSortDirectionWireValue(StorageSortDirection direction);
