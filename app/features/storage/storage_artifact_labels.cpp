/*
 * Maps artifact data, enum values and service codes to the glyphs, texts and small values that the
 * storage page shows. Translatable wording comes from the StorageTexts passed in, and nothing is
 * kept between calls. Some functions build on others: metaLine() uses shortDate(), tagLine() takes
 * the names gathered by collectionNames(), and hasPictureThumbnail() judges the URL that
 * previewUrl() picks. Unknown kinds and categories fall back to a general answer, while an unknown
 * error message is shown as it came.
 */
#include "features/storage/storage_artifact_labels.h"

#include "features/storage/readable_bytes.h"
#include "features/storage/storage_texts.h"

#include "platform/controls/lucide_glyphs.h"

#include <QUrl>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace StorageLabels {

// Matching is exact and case-sensitive; a kind not named here gets the plain file glyph.
char32_t kindGlyph(const QString &kind)
{
    if (kind == u"image")
        return LucideGlyphs::kImage;
    if (kind == u"video")
        return LucideGlyphs::kVideo;
    if (kind == u"audio")
        return LucideGlyphs::kAudio;
    if (kind == u"document")
        return LucideGlyphs::kDocument;
    if (kind == u"code" || kind == u"code_project")
        return LucideGlyphs::kCode;
    if (kind == u"dataset")
        return LucideGlyphs::kDataset;
    if (kind == u"bundle")
        return LucideGlyphs::kBundle;
    if (kind == u"cad")
        return LucideGlyphs::kCad;
    return LucideGlyphs::kFile;
}

QString sourceLabel(const StorageTexts &texts, const StorageArtifact &artifact)
{
    // A missing source becomes an empty category, which matches no case below and so ends in the
    // "other" label.
    return sourceLabel(texts, artifact.source ? artifact.source->category : QString());
}

QString sourceLabel(const StorageTexts &texts, const QString &category)
{
    if (category == u"upload")
        return texts.sourceUpload();
    if (category == u"chat")
        return texts.sourceChat();
    if (category == u"studio")
        return texts.sourceStudio();
    if (category == u"media")
        return texts.sourceMedia();
    if (category == u"marketplace")
        return texts.sourceMarketplace();
    if (category == u"cad")
        return texts.sourceCad();
    if (category == u"agent")
        return texts.sourceAgent();
    return texts.sourceOther();
}

QString viewLabel(const StorageTexts &texts, StorageView view)
{
    switch (view) {
    case StorageView::all:
        return texts.viewAll();
    case StorageView::mine:
        return texts.viewMine();
    case StorageView::organization:
        return texts.viewOrganization();
    case StorageView::shared:
        return texts.viewShared();
    case StorageView::uploads:
        return texts.viewUploads();
    case StorageView::workspace:
        return texts.viewWorkspace();
    case StorageView::favorites:
        return texts.viewFavorites();
    case StorageView::archived:
        return texts.viewArchived();
    case StorageView::deleted:
        return texts.viewDeleted();
    }
    // Reached only by a value outside the named cases; it answers like the "all" view.
    return texts.viewAll();
}

QString sortFieldLabel(const StorageTexts &texts, StorageSortField field)
{
    switch (field) {
    case StorageSortField::updated:
        return texts.sortUpdated();
    case StorageSortField::name:
        return texts.sortName();
    case StorageSortField::type:
        return texts.sortType();
    case StorageSortField::size:
        return texts.sortSize();
    case StorageSortField::source:
        return texts.sortSource();
    }
    return texts.sortUpdated();
}

QString sortDirectionLabel(const StorageTexts &texts, StorageSortDirection direction)
{
    return direction == StorageSortDirection::ascending ? texts.sortAscending()
                                                        : texts.sortDescending();
}

QString layoutLabel(const StorageTexts &texts, StorageLayout layout)
{
    switch (layout) {
    case StorageLayout::block:
        return texts.layoutBlock();
    case StorageLayout::grid:
        return texts.layoutGrid();
    case StorageLayout::list:
        return texts.layoutList();
    }
    return texts.layoutBlock();
}

QString shortDate(const QDateTime &dateTime)
{
    if (!dateTime.isValid())
        return {};
    // Converted to local time before the date is taken, so a UTC time near midnight can show as
    // the neighbouring day.
    const QDate date = dateTime.toLocalTime().date();
    // Zero padding keeps the width fixed: year 2026, month 1, day 2 gives 2026-01-02.
    return u"%1-%2-%3"_s.arg(date.year(), 4, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'));
}

ContentReportTarget reportTarget(const StorageArtifact &artifact)
{
    ContentReportTarget target;
    target.surface = u"storage_media"_s;
    target.reference = artifact.id;
    Json content = Json::object();
    content["name"] = artifact.title.toStdString();
    content["kind"] = artifact.kind.toStdString();
    // The key is present even without a URL, holding JSON null, so the object has the same three
    // keys for every artifact.
    content["content_url"] =
        artifact.contentUrl ? Json(artifact.contentUrl->toStdString()) : Json(nullptr);
    target.content = std::move(content);
    return target;
}

// The exact codes must be tested before the prefixes: "artifact_catalog_unavailable" also starts
// with "artifact_" and would otherwise get the general failure text. An empty message gets that
// general text too, so the user never sees a blank error.
QString friendlyError(const StorageTexts &texts, const QString &message)
{
    if (message == u"artifact_replacement_kind_mismatch")
        return texts.replacementKindMismatch();
    if (message == u"artifact_catalog_unavailable")
        return texts.catalogUnavailable();
    if (message == u"storage_quota_exceeded" || message == u"member_storage_quota_exceeded")
        return texts.quotaExceeded();
    if (message == u"file_too_large" || message == u"invalid_file_size")
        return texts.fileUploadFailed();
    if (message.startsWith(u"artifact_") || message.startsWith(u"upload_") ||
        message == u"file_required" || message.isEmpty())
        return texts.actionFailed();
    return message;
}

QStringList collectionNames(const QList<StorageCollection> &collections,
                            const StorageArtifact &artifact)
{
    QStringList names;
    // The outer loop runs over the collections, which gives the names their order; an id of the
    // artifact with no loaded collection adds nothing.
    for (const StorageCollection &collection : collections) {
        if (artifact.collectionIds.contains(collection.id))
            names.append(collection.name);
    }
    return names;
}

QString metaLine(const StorageArtifact &artifact, const std::optional<QString> &source)
{
    // An artifact without a version is shown with a size of 0 bytes.
    QStringList parts{artifact.kind.toUpper(),
                      readableBytes(artifact.version ? artifact.version->bytes : 0)};
    if (source)
        parts.append(*source);
    parts.append(shortDate(artifact.updatedAt));
    return parts.join(u" · "_s);
}

QString tagLine(const StorageArtifact &artifact, const QStringList &collectionNames)
{
    QStringList parts;
    for (const QString &tag : artifact.tags)
        parts.append(u"#"_s + tag);
    for (const QString &name : collectionNames)
        parts.append(u"▣ "_s + name);
    return parts.join(u"  "_s);
}

std::optional<QString> previewUrl(const StorageArtifact &artifact)
{
    // The order of this list is the order of preference. Pointers avoid copying the optionals, and
    // a URL that is present but empty still counts as found.
    for (const std::optional<QString> *url : {&artifact.cardPreviewUrl,
                                              &artifact.listPreviewUrl,
                                              &artifact.previewUrl,
                                              &artifact.playbackUrl}) {
        if (*url)
            return *url;
    }
    return std::nullopt;
}

bool hasPictureThumbnail(const StorageArtifact &artifact)
{
    // Other kinds are refused even when they have a preview URL.
    if (!artifact.isImage() && !artifact.isVideo())
        return false;
    const std::optional<QString> url = previewUrl(artifact);
    if (!url)
        return false;
    // Strict parsing rejects a malformed URL where the default mode would try to repair it. A
    // relative one such as "/previews/1.png" parses but has no scheme, so it is refused by the
    // second test.
    const QUrl parsed(*url, QUrl::StrictMode);
    return parsed.isValid() && !parsed.scheme().isEmpty();
}

double usageBarValue(const std::optional<StorageUsage> &usage)
{
    if (!usage || usage->unlimited)
        return 0;
    // 42 gives 0.42 and 120 is held at 1. A missing percentage counts as 0, like missing usage.
    return std::clamp(usage->percentage.value_or(0.0), 0.0, 100.0) / 100.0;
}

QString usagePercentLabel(const StorageTexts &texts, const StorageUsage &usage)
{
    if (!usage.percentage)
        return texts.unlimited();
    const double percentage = *usage.percentage;
    // Without this case 0.4 would round to "0%" and look like no use at all. Exactly 0 still shows
    // as "0%", and 41.6 as "42%". Unlike the bar, the label is not held at 100, so 120 reads
    // "120%".
    if (percentage > 0 && percentage < 1)
        return u"<1%"_s;
    return QString::number(qint64(std::round(percentage))) + u"%"_s;
}

} // namespace StorageLabels
