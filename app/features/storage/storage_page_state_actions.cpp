/*
 * Carries one menu action on one artifact from prompt to server request to updated list. runAction
 * hands the action to performAction, whose coroutines ask the user through m_prompts, call
 * m_storage and write the result back with replaceArtifact or removeArtifact. Exceptions climb the
 * awaited tasks up to runAction, which turns them into a message; a download begun from an open
 * sheet has no such caller and goes through startDownload instead. A coroutine can resume after
 * the page state is gone, so a guard taken from m_tasks before the wait is tested before members
 * are touched again.
 */
#include "features/storage/storage_page_state.h"

#include "features/storage/storage_service.h"
#include "features/storage/storage_text_rules.h"
#include "features/storage/storage_texts.h"

#include "core/api/api_request_exception.h"
#include "core/detached_task.h"
#include "core/iso_date_time.h"

using namespace Qt::StringLiterals;

// The actions of one artifact: the menu's dispatch, the edits, the replacement, the
// downloads and the sheets.

void StoragePageState::setPrompts(StorageActionPrompts prompts)
{
    // The prompts are callbacks, and each user checks its own for being empty. An action that
    // needs an empty one ends quietly without changing the artifact, so they have to be set before
    // actions run.
    m_prompts = std::move(prompts);
}

// The content object carries the same five keys for any artifact: a missing version, content
// address or source becomes a JSON null, not a dropped key.
ContentReportTarget StoragePageState::actionReportTarget(const StorageArtifact &artifact)
{
    ContentReportTarget target;
    target.surface = u"storage_media"_s;
    target.reference = artifact.id;
    Json content = Json::object();
    content["name"] = artifact.title;
    content["kind"] = artifact.kind;
    content["version"] = artifact.version ? Json(artifact.version->id) : Json(nullptr);
    content["content_url"] = artifact.contentUrl ? Json(*artifact.contentUrl) : Json(nullptr);
    content["source"] = artifact.source ? Json(artifact.source->kind) : Json(nullptr);
    target.content = std::move(content);
    return target;
}

// Falls back to the title and version number when the stored name is missing or empty: version 3
// of "Report" gives "Report-v3", with no extension added. showVersions passes the result to
// downloadUrl, which runs it through safeFilename.
QString StoragePageState::versionFileName(const StorageArtifact &artifact,
                                          const StorageArtifactVersionHistory &version)
{
    if (version.filename && !version.filename->isEmpty())
        return *version.filename;
    return artifact.title + u"-v"_s + QString::number(version.number);
}

// The entry id keeps files of one artifact from sharing a cache key with each other or with the
// artifact's own content: content key K and entry e7 give "K:entry:e7".
QString StoragePageState::entryCacheKey(const StorageArtifact &artifact,
                                        const StorageArtifactEntry &entry)
{
    return StorageService::contentCacheKey(artifact) + u":entry:"_s + entry.id;
}

// Changes the loaded list only and sends nothing, so callers first wait for their request to
// succeed. An id that is not loaded removes nothing but still signals a change. m_selectedIds
// keeps the id; selectedArtifacts ignores ids without a loaded artifact.
void StoragePageState::removeArtifact(const QString &artifactId)
{
    QList<StorageArtifact> next = m_artifacts;
    next.removeIf([&artifactId](const StorageArtifact &loaded) { return loaded.id == artifactId; });
    m_artifacts = next;
    emitChanged();
}

void StoragePageState::replaceArtifact(const StorageArtifact &artifact)
{
    replaceArtifactInList(artifact);
}

// The pointer must not be null, since std::rethrow_exception requires a real exception; callers
// test it first. An API error shows its own message by way of friendlyError, any other standard
// exception the general failure text.
void StoragePageState::showFailure(const std::exception_ptr &failure)
{
    const StorageTexts texts(m_chinese);
    try {
        // Throwing again is the way to get back the type of a stored exception, so that the
        // handlers below can choose the text.
        std::rethrow_exception(failure);
    } catch (const ApiRequestException &exception) {
        showMessage(friendlyError(exception.message()));
    } catch (const std::exception &) {
        showMessage(texts.actionFailed());
    }
}

// The artifact is taken by value because the coroutine can outlast the caller's object: a
// reference could dangle after the first suspension. The same holds for the other coroutines here.
QCoro::Task<> StoragePageState::runAction(StorageArtifactAction action, StorageArtifact artifact)
{
    const TaskOwner::Guard guard = m_tasks.guard();
    std::exception_ptr failure;
    try {
        QCoro::Task<> run = performAction(action, artifact);
        co_await std::move(run);
    } catch (const std::exception &) {
        failure = std::current_exception();
    }
    // Without a live guard there is no page left to show the message on, so the failure is
    // dropped.
    if (failure && guard)
        showFailure(failure);
}

// Each case ends in its own co_return, and exceptions are left for runAction to report. There is
// no default, so a new action needs a case here or it does nothing.
QCoro::Task<> StoragePageState::performAction(StorageArtifactAction action,
                                              StorageArtifact artifact)
{
    const TaskOwner::Guard guard = m_tasks.guard();
    using A = StorageArtifactAction;
    switch (action) {
    case A::report: {
        if (!m_prompts.report)
            co_return;
        QCoro::Task<bool> report = m_prompts.report(actionReportTarget(artifact));
        co_await std::move(report);
        co_return;
    }
    case A::preview: {
        QCoro::Task<> run = preview(artifact);
        co_await std::move(run);
        co_return;
    }
    case A::download: {
        QCoro::Task<> run = download(artifact);
        co_await std::move(run);
        co_return;
    }
    case A::files: {
        QCoro::Task<> run = browseFiles(artifact);
        co_await std::move(run);
        co_return;
    }
    case A::replace: {
        QCoro::Task<> run = replaceContent(artifact);
        co_await std::move(run);
        co_return;
    }
    case A::versions: {
        QCoro::Task<> run = showVersions(artifact);
        co_await std::move(run);
        co_return;
    }
    case A::details: {
        QCoro::Task<> run = editDetails(artifact);
        co_await std::move(run);
        co_return;
    }
    case A::rename: {
        QCoro::Task<> run = renameArtifact(artifact);
        co_await std::move(run);
        co_return;
    }
    case A::deleteArtifact: {
        QCoro::Task<> run = deleteArtifact(artifact);
        co_await std::move(run);
        co_return;
    }
    case A::source:
        // Only an absolute http or https address opens; the opener refuses the rest.
        if (artifact.source && artifact.source->contextUrl && m_prompts.openUrl)
            m_prompts.openUrl(*artifact.source->contextUrl);
        co_return;
    case A::favorite: {
        QCoro::Task<StorageArtifactUserState> call =
            m_storage.setFavorite(artifact, !artifact.userState.favorited);
        const StorageArtifactUserState state = co_await std::move(call);
        if (!guard)
            co_return;
        // The service returns only the user state, so it is placed in a copy of the artifact the
        // action began with, and that copy replaces the loaded one.
        StorageArtifact updated = artifact;
        updated.userState = state;
        replaceArtifact(updated);
        co_return;
    }
    case A::archive: {
        // Works as a toggle: "archived" becomes "active", and any other state becomes "archived".
        const QString next = artifact.lifecycleState == u"archived" ? u"active"_s : u"archived"_s;
        QCoro::Task<StorageArtifact> call = m_storage.setLifecycle(artifact, next);
        const StorageArtifact updated = co_await std::move(call);
        if (guard)
            replaceArtifact(updated);
        co_return;
    }
    case A::restore: {
        QCoro::Task<> call = m_storage.restoreArtifact(artifact.id);
        co_await std::move(call);
        if (!guard)
            co_return;
        // Taken off the list only after the service has accepted the restore; a failed call throws
        // above and leaves the list as it was.
        removeArtifact(artifact.id);
        showMessage(StorageTexts(m_chinese).actionRestore());
        co_return;
    }
    case A::share: {
        QCoro::Task<> run = manageSharing(artifact);
        co_await std::move(run);
        co_return;
    }
    case A::collections: {
        QCoro::Task<> run = manageArtifactCollections(artifact);
        co_await std::move(run);
        co_return;
    }
    }
}

QCoro::Task<> StoragePageState::manageSharing(StorageArtifact artifact)
{
    if (!m_prompts.showSharing)
        co_return;
    QCoro::Task<> shown = m_prompts.showSharing(std::move(artifact), m_capabilities);
    co_await std::move(shown);
}

// Without a prompt the answer is false, so nothing is moved to the trash unconfirmed.
// deleteArtifact and bulkDelete both ask here.
QCoro::Task<bool> StoragePageState::confirmMoveToTrash()
{
    if (!m_prompts.confirm)
        co_return false;
    const StorageTexts texts(m_chinese);
    QCoro::Task<bool> confirm = m_prompts.confirm(texts.deleteConfirm(), texts.actionDelete());
    co_return co_await std::move(confirm);
}

QCoro::Task<> StoragePageState::deleteArtifact(StorageArtifact artifact)
{
    const TaskOwner::Guard guard = m_tasks.guard();
    QCoro::Task<bool> confirm = confirmMoveToTrash();
    const bool confirmed = co_await std::move(confirm);
    if (!guard || !confirmed)
        co_return;
    QCoro::Task<> call = m_storage.deleteArtifact(artifact.id);
    co_await std::move(call);
    // The request has already succeeded at this point; a lost guard only skips the update of a
    // list that is no longer shown.
    if (guard)
        removeArtifact(artifact.id);
}

// Unlike the actions above, this one reports API errors itself, because it is not reached through
// performAction. Its result count is not used.
QCoro::Task<> StoragePageState::emptyTrash()
{
    if (!m_prompts.confirm)
        co_return;
    const TaskOwner::Guard guard = m_tasks.guard();
    const StorageTexts texts(m_chinese);
    QCoro::Task<bool> confirm = m_prompts.confirm(texts.emptyTrashConfirm(), texts.emptyTrash());
    const bool confirmed = co_await std::move(confirm);
    if (!guard || !confirmed)
        co_return;
    // Holds the message past the try block so that the guard is tested once, for success and
    // failure alike, before any member is used.
    std::optional<QString> failure;
    try {
        QCoro::Task<qint64> call = m_storage.emptyTrash();
        co_await std::move(call);
    } catch (const ApiRequestException &exception) {
        failure = exception.message();
    }
    if (!guard)
        co_return;
    if (failure) {
        showMessage(friendlyError(*failure));
        co_return;
    }
    m_artifacts.clear();
    emitChanged();
    // Usage is refreshed in a detached task, so emptying the trash is finished without waiting for
    // the new figures.
    runDetached(loadUsage(), u"storage usage"_s);
}

QCoro::Task<> StoragePageState::renameArtifact(StorageArtifact artifact)
{
    if (!m_prompts.rename)
        co_return;
    const TaskOwner::Guard guard = m_tasks.guard();
    QCoro::Task<std::optional<QString>> ask = m_prompts.rename(artifact.title);
    const std::optional<QString> title = co_await std::move(ask);
    // An empty optional means no title was given. Surrounding spaces do not count as a change: "
    // Report " for an artifact titled "Report" sends no request.
    if (!guard || !title || title->trimmed() == artifact.title)
        co_return;
    QCoro::Task<StorageArtifact> call = m_storage.renameArtifact(artifact, *title);
    const StorageArtifact updated = co_await std::move(call);
    if (guard)
        replaceArtifact(updated);
}

QCoro::Task<> StoragePageState::editDetails(StorageArtifact artifact)
{
    if (!m_prompts.editDetails)
        co_return;
    const TaskOwner::Guard guard = m_tasks.guard();
    QCoro::Task<std::optional<StorageArtifactDetailsDraft>> ask =
        m_prompts.editDetails(artifact, m_capabilities.directShare);
    const std::optional<StorageArtifactDetailsDraft> draft = co_await std::move(ask);
    if (!guard || !draft)
        co_return;
    // Sent even when nothing changed: the user pressed Save.
    QCoro::Task<StorageArtifact> call = m_storage.updateArtifactDetails(
        artifact, draft->accessScope, draft->description, draft->tags, draft->title);
    const StorageArtifact updated = co_await std::move(call);
    if (guard)
        replaceArtifact(updated);
}

// m_uploading marks the page as busy from the chosen file until the outcome is known, and a
// replacement asked for meanwhile ends at once. A failure is kept, the busy state is cleared, and
// only then is it thrown on to runAction.
QCoro::Task<> StoragePageState::replaceContent(StorageArtifact artifact)
{
    if (!m_prompts.pickFile || m_uploading)
        co_return;
    const TaskOwner::Guard guard = m_tasks.guard();
    QCoro::Task<std::optional<StorageUploadFile>> pick = m_prompts.pickFile();
    const std::optional<StorageUploadFile> file = co_await std::move(pick);
    if (!guard || !file)
        co_return;
    m_uploading = true;
    // Zero means a replacement has begun; the optional is emptied again at the end, so "no
    // replacement" and "no progress yet" stay distinct.
    m_replaceProgress = 0;
    emitChanged();
    std::exception_ptr failure;
    try {
        // The service may call this while the upload runs, when the page state could already be
        // gone, so the callback carries its own copy of the guard.
        StorageService::UploadProgress progress = [this, guard](double value) {
            if (!guard)
                return;
            m_replaceProgress = value;
            emitChanged();
        };
        // Naming the existing artifact is what ties the upload to it as a replacement.
        std::optional<QString> replaced = artifact.id;
        QCoro::Task<StorageUploadResult> upload =
            m_storage.uploadFile(*file, std::move(progress), std::move(replaced));
        const StorageUploadResult result = co_await std::move(upload);
        if (!guard)
            co_return;
        if (result.scanPending) {
            // While the scan is pending there is no final artifact to put in the list, so a
            // detached poll follows it. It is given the organisation current at this moment, along
            // with the artifact id.
            runDetached(pollPendingUpload(artifact.id, currentOrgId()), u"storage scan poll"_s);
        } else {
            std::optional<StorageArtifact> updated = result.artifact;
            // The upload's answer may come without the artifact; it is then loaded by id, which
            // adds another wait and so another guard test.
            if (!updated) {
                QCoro::Task<StorageArtifact> load = m_storage.loadArtifact(artifact.id);
                updated = co_await std::move(load);
                if (!guard)
                    co_return;
            }
            replaceArtifact(*updated);
        }
        showMessage(StorageTexts(m_chinese).replacementUploaded());
        QCoro::Task<> usage = loadUsage();
        // Awaited inside the try, so an exception from the usage load is also kept and reported,
        // even though the success message has already been shown.
        co_await std::move(usage);
    } catch (const std::exception &) {
        failure = std::current_exception();
    }
    if (!guard)
        co_return;
    // Reset before the failure's toast, so the page is usable again when it shows.
    m_uploading = false;
    m_replaceProgress.reset();
    emitChanged();
    if (failure)
        std::rethrow_exception(failure);
}

// The version's file name is preferred to the title as the suggestion. No chosen path means no
// request. Errors go to the awaiting caller: runAction for the menu, startDownload for the preview
// sheet.
QCoro::Task<> StoragePageState::download(StorageArtifact artifact)
{
    if (!m_prompts.saveFile)
        co_return;
    const TaskOwner::Guard guard = m_tasks.guard();
    const QString name = artifact.version && artifact.version->filename
                             ? *artifact.version->filename
                             : artifact.title;
    QCoro::Task<std::optional<QString>> ask =
        m_prompts.saveFile(StorageTextRules::safeFilename(name));
    const std::optional<QString> path = co_await std::move(ask);
    if (!guard || !path)
        co_return;
    QCoro::Task<> call = m_storage.downloadContentToFile(artifact, *path);
    co_await std::move(call);
    if (guard)
        showMessage(StorageTexts(m_chinese).fileSaved());
}

// Serves single versions and entries, which have their own address. The cache key comes from the
// caller and must be distinct for each piece of content.
QCoro::Task<> StoragePageState::downloadUrl(QString cacheKey, QString url, QString fileName)
{
    if (!m_prompts.saveFile)
        co_return;
    const TaskOwner::Guard guard = m_tasks.guard();
    QCoro::Task<std::optional<QString>> ask =
        m_prompts.saveFile(StorageTextRules::safeFilename(fileName));
    const std::optional<QString> path = co_await std::move(ask);
    if (!guard || !path)
        co_return;
    QCoro::Task<> call = m_storage.downloadUrlToFile(url, *path, cacheKey);
    co_await std::move(call);
    if (guard)
        showMessage(StorageTexts(m_chinese).fileSaved());
}

void StoragePageState::startDownload(QCoro::Task<> download)
{
    // A sheet does not wait for its downloads; their failures still reach the user.
    runDetached(
        [](StoragePageState *self, TaskOwner::Guard guard, QCoro::Task<> inner) -> QCoro::Task<> {
            std::exception_ptr failure;
            try {
                co_await std::move(inner);
            } catch (const std::exception &) {
                failure = std::current_exception();
            }
            if (failure && guard)
                self->showFailure(failure);
        }(this, m_tasks.guard(), std::move(download)),
        u"storage download"_s);
}

QCoro::Task<> StoragePageState::showVersions(StorageArtifact artifact)
{
    const TaskOwner::Guard guard = m_tasks.guard();
    QCoro::Task<QList<StorageArtifactVersionHistory>> load = m_storage.loadVersions(artifact.id);
    const QList<StorageArtifactVersionHistory> versions = co_await std::move(load);
    if (!guard || !m_prompts.showVersions)
        co_return;
    StorageActionPrompts::DownloadVersion onDownload =
        [this, guard, artifact](StorageArtifactVersionHistory version) {
            if (!guard || !version.contentUrl)
                return;
            // Artifact a1 and version v3 give the cache key "a1:version:v3", which keeps the
            // versions apart. The download is only started here, so the sheet stays usable
            // meanwhile.
            startDownload(downloadUrl(artifact.id + u":version:"_s + version.id,
                                      *version.contentUrl,
                                      versionFileName(artifact, version)));
        };
    QCoro::Task<> sheet = m_prompts.showVersions(artifact, versions, std::move(onDownload));
    co_await std::move(sheet);
}

QCoro::Task<> StoragePageState::browseFiles(StorageArtifact artifact)
{
    const TaskOwner::Guard guard = m_tasks.guard();
    QCoro::Task<QList<StorageArtifactEntry>> load = m_storage.loadEntries(artifact.id);
    const QList<StorageArtifactEntry> entries = co_await std::move(load);
    if (!guard || !m_prompts.showEntries)
        co_return;
    // The callback holds a copy of the artifact because the sheet can call it long after the menu
    // action began.
    StorageActionPrompts::DownloadEntry onDownload =
        [this, guard, artifact](StorageArtifactEntry entry) {
            if (!guard)
                return;
            startDownload(
                downloadUrl(entryCacheKey(artifact, entry), entry.contentUrl, entry.filename));
        };
    QCoro::Task<> sheet = m_prompts.showEntries(artifact, entries, std::move(onDownload));
    co_await std::move(sheet);
}

QCoro::Task<> StoragePageState::preview(StorageArtifact artifact)
{
    if (!m_prompts.showPreview)
        co_return;
    const TaskOwner::Guard guard = m_tasks.guard();
    // Stays empty when the user may not download, so the sheet receives no download callback at
    // all.
    std::function<void()> onDownload;
    if (artifact.permissions.download) {
        onDownload = [this, guard, artifact] {
            if (guard)
                startDownload(download(artifact));
        };
    }
    QCoro::Task<> sheet = m_prompts.showPreview(artifact, std::move(onDownload));
    co_await std::move(sheet);
}
