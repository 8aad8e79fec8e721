#pragma once

#include <QMetaType>
#include <QString>
#include <QVariant>

// One entry of a media picker: what its tile shows, and the area's own record, handed back
// when the entry is chosen.
struct MediaPickItem
{
    // Entries with the same key are one entry: a later page replaces it in place.
    QString key;
    // Empty paints the placeholder.
    QString thumbnailUrl;
    // The tile's accessible text.
    QString label;
    QVariant value;
};

Q_DECLARE_METATYPE(MediaPickItem)
