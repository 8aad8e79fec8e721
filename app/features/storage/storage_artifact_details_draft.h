#pragma once

#include <QMetaType>
#include <QString>
#include <QStringList>

// What the details dialog returns: the trimmed title (never empty), the trimmed
// description, the parsed tags and the access scope ("owner" or "tenant").
struct StorageArtifactDetailsDraft
{
    QString title;
    QString description;
    QStringList tags;
    QString accessScope;

    bool operator==(const StorageArtifactDetailsDraft &) const = default;
};

Q_DECLARE_METATYPE(StorageArtifactDetailsDraft)
