#pragma once

#include "features/storage/storage_artifact.h"
#include "features/storage/storage_artifact_entry.h"
#include "features/storage/storage_artifact_page.h"
#include "features/storage/storage_artifact_version_history.h"
#include "features/storage/storage_collection.h"
#include "features/storage/storage_share_create_result.h"
#include "features/storage/storage_share_overview.h"
#include "features/storage/storage_sort_direction.h"
#include "features/storage/storage_sort_field.h"
#include "features/storage/storage_upload_file.h"
#include "features/storage/storage_upload_result.h"
#include "features/storage/storage_upload_status.h"
#include "features/storage/storage_usage.h"
#include "features/storage/storage_view.h"

#include <QByteArray>
#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class ApiClient;

// The client of the stored artifacts of the organisation. Created once by the root; pages borrow
// it. Every call goes through the API client, so it carries the session and the organisation,
// and fails with an ApiRequestException; an answer without the part a call needs fails with a
// code ("artifact_not_found", ...) that carries the answer and no status.
class StorageService
{
public:
    // Files up to this size that replace nothing go up in one request; the rest in parts.
    static constexpr qint64 kSingleUploadLimit = 8'388'608;
    // Told the share of the upload done, from 0 to 1.
    using UploadProgress = std::function<void(double progress)>;

    explicit StorageService(ApiClient &apiClient);

    QCoro::Task<StorageArtifactPage> loadArtifacts(StorageView view,
                                                   StorageSortField sortField,
                                                   StorageSortDirection sortDirection,
                                                   int limit,
                                                   QString query,
                                                   std::optional<QString> collectionId,
                                                   std::optional<QString> cursor);
    QCoro::Task<StorageArtifact> loadArtifact(QString artifactId);
    QCoro::Task<> restoreArtifact(QString artifactId);
    QCoro::Task<> deleteArtifact(QString artifactId);
    // The callers move an artifact between "active" and "archived".
    QCoro::Task<StorageArtifact> setLifecycle(StorageArtifact artifact, QString lifecycleState);
    QCoro::Task<StorageArtifact> renameArtifact(StorageArtifact artifact, QString title);
    QCoro::Task<StorageArtifact> updateArtifactDetails(StorageArtifact artifact,
                                                       QString accessScope,
                                                       QString description,
                                                       QStringList tags,
                                                       QString title);
    QCoro::Task<StorageArtifactUserState> setFavorite(StorageArtifact artifact, bool favorited);

    QCoro::Task<QList<StorageCollection>> loadCollections();
    QCoro::Task<StorageCollection> createCollection(QString name, QString ownerType);
    QCoro::Task<> deleteCollection(QString collectionId);
    QCoro::Task<> setArtifactInCollection(QString artifactId, QString collectionId, bool included);

    QCoro::Task<QList<StorageArtifactVersionHistory>> loadVersions(QString artifactId);
    // Entries without a content URL are left out.
    QCoro::Task<QList<StorageArtifactEntry>> loadEntries(QString artifactId);

    // The artifact's content; "artifact_content_unavailable" without a content URL.
    QCoro::Task<QByteArray> loadContent(StorageArtifact artifact);
    QCoro::Task<QByteArray> loadUrlBytes(QString url);
    // Through the media cache under contentCacheKey(); "artifact_content_unavailable" without
    // a content URL.
    QCoro::Task<> downloadContentToFile(StorageArtifact artifact, QString destinationPath);
    QCoro::Task<> downloadUrlToFile(QString url, QString destinationPath, QString cacheKey);

    // Grants and invitations, and links, asked for at once.
    QCoro::Task<StorageShareOverview> loadSharing(QString artifactId);
    QCoro::Task<StorageShareCreateResult> inviteByEmail(QString artifactId,
                                                        bool canDownload,
                                                        QString email,
                                                        std::optional<QDateTime> expiresAt,
                                                        QString scope);
    QCoro::Task<StorageShareCreateResult> createShareLink(QString artifactId,
                                                          bool canDownload,
                                                          std::optional<QDateTime> expiresAt,
                                                          std::optional<qint64> maxAccessCount,
                                                          QString passcode,
                                                          bool requirePasscode);
    // kind "grant", "invitation", or anything else for a link.
    QCoro::Task<> revokeShare(QString artifactId, QString kind, QString shareId);

    QCoro::Task<StorageUsage> loadUsage();
    // The number of artifacts purged.
    QCoro::Task<qint64> emptyTrash();
    QCoro::Task<QList<StorageUploadStatus>> loadUploadStatuses();

    // Stores the file as a new artifact, or as the new version of replaceArtifactId (an empty
    // id too, which then names none). Fails with "file_required" for an empty file and with
    // a FormatException, sending nothing, when the file's type is not a valid media type.
    QCoro::Task<StorageUploadResult> uploadFile(StorageUploadFile file,
                                                UploadProgress onProgress,
                                                std::optional<QString> replaceArtifactId);
    QCoro::Task<> cancelUploadSession(QString sessionId);

    // The file's own type when it has one, else the one its extension names.
    static QString mimeType(const StorageUploadFile &file);
    // Whether text is a media type that may go into a part header: "type/subtype" in token
    // characters, with optional token parameters.
    static bool isValidMediaType(const QString &text);

    // "?download=1" or "&download=1", so the server answers as a download.
    static QString withDownloadMarker(const QString &url);
    // Changes whenever the artifact or its current version does, so a cached file is reused
    // only for the same content.
    static QString contentCacheKey(const StorageArtifact &artifact);

private:
    QCoro::Task<StorageArtifact> patchArtifact(QString artifactId, Json body);
    QCoro::Task<StorageUploadResult> uploadMultipart(StorageUploadFile file,
                                                     qint64 length,
                                                     QString mimeType,
                                                     UploadProgress onProgress,
                                                     QString replaceArtifactId);
    QCoro::Task<StorageUploadResult> sendParts(StorageUploadFile file,
                                               qint64 length,
                                               QString mimeType,
                                               UploadProgress onProgress,
                                               QString sessionId,
                                               qint64 partSize);

    ApiClient &m_apiClient;
};
