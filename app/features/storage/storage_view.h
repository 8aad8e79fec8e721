#pragma once

#include <QList>
#include <QString>

// The sections of the store a listing asks for.
enum class StorageView {
    all,
    mine,
    organization,
    shared,
    uploads,
    workspace,
    favorites,
    archived,
    deleted
};

// Every view, in the order of the section tabs.
QList<StorageView> allStorageViews();
// The text the service knows the view by.
QString storageViewWireValue(StorageView view);
