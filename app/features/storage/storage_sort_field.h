#pragma once

#include <QList>
#include <QString>

// What a listing is ordered by.
enum class StorageSortField { updated, name, type, size, source };

QList<StorageSortField> allStorageSortFields();
// The text the service knows the field by.
QString storageSortFieldWireValue(StorageSortField field);
