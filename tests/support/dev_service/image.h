#pragma once

#include <QList>
#include <QString>

#include <optional>

class DevServiceFixtures;
class FakeService;

// The image studio's media routes: the model catalogue (a fixture file), a gallery of seeded,
// generated and uploaded images served from the service itself, generation jobs that draw
// their images after two polls, reference analyses, storage URLs and icon exports.
void registerImageDevService(FakeService &service, const DevServiceFixtures &fixtures);

// An item of another studio in the shared media library (the video studio's clips): listed
// with the gallery (newest first; "kind" filters by the type's first part) and resolved by the
// storage URLs. Its own area serves the file at url; without one the image area draws a picture
// with the item's name and serves it.
struct SharedMediaItem
{
    QString storageKey;
    QString name;
    QString mimeType;
    // "generated" or "uploaded".
    QString sourceType;
    QString createdAt;
    QString url;
    std::optional<QString> modelLabel;
    // False: only resolved by the storage URLs, never listed with the gallery.
    bool listed = true;
};

// Adds the items to the library of the image area registered on service, newest last; does
// nothing when none is.
void addSharedMediaItems(FakeService &service, const QList<SharedMediaItem> &items);
