/*
 * Keeps the display URLs, the upload flag and the last error for one asset's images, while the
 * images and the cover key stay in the inputs. A change goes out as a patch through onChange and
 * shows up here once setInputs() brings new inputs, so images() and coverKey() read the inputs
 * afresh on every call. load() and upload() are coroutines that can resume after the object is
 * gone or its inputs have moved on, and they check for this after waiting. changed() tells
 * listeners to read the state again.
 */
#include "features/studio/tavvi/tavvi_library_state.h"

#include "features/studio/shared/tavvi/tavvi_asset_details.h"
#include "features/studio/shared/tavvi/tavvi_document.h"

#include "core/app_exception.h"
#include "core/detached_task.h"
#include "core/format_exception.h"
#include "platform/external_link.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

QString keyOf(const Json &image)
{
    const Json &key = tavviAt(image, "key");
    return key.is_string() ? key.get<QString>() : QString();
}

} // namespace

TavviLibraryInputs TavviLibraryInputs::of(const Json &document,
                                          const Json &asset,
                                          quint64 draftGeneration,
                                          QString orgId,
                                          bool locked,
                                          CanAuthor canAuthor,
                                          Change onChange)
{
    return {.details = tavviAssetDetails(document, asset),
            .assetId = tavviAssetId(asset),
            .draftGeneration = draftGeneration,
            .orgId = std::move(orgId),
            .locked = locked,
            .canAuthor = std::move(canAuthor),
            .onChange = std::move(onChange)};
}

TavviLibraryState::TavviLibraryState(TavviAuthoringService authoring,
                                     Inputs inputs,
                                     QObject *parent)
    : QObject(parent), m_authoring(std::move(authoring)), m_inputs(std::move(inputs))
{}

void TavviLibraryState::start()
{
    runDetached(load(), u"tavvi library load"_s);
}

bool TavviLibraryState::setInputs(Inputs inputs)
{
    // Compared before the move below, which overwrites the old ids.
    bool reload = inputs.orgId != m_inputs.orgId || inputs.assetId != m_inputs.assetId;
    m_inputs = std::move(inputs);
    // Runs on the new inputs: one row whose key is not yet in m_urls, such as a fresh upload, is
    // enough to reload.
    for (const Json &image : images()) {
        if (!m_urls.contains(keyOf(image).toStdString()))
            reload = true;
    }
    if (reload)
        runDetached(load(), u"tavvi library load"_s);
    // Sent without waiting for the load, so the new rows can show first and their URLs follow with
    // a second signal.
    Q_EMIT changed();
    return reload;
}

Json TavviLibraryState::images() const
{
    return tavviRows(tavviAt(m_inputs.details, "images"));
}

QString TavviLibraryState::coverKey() const
{
    const Json &cover = tavviAt(m_inputs.details, "coverKey");
    return cover.is_string() ? cover.get<QString>() : QString();
}

QString TavviLibraryState::urlOf(const QString &key) const
{
    const Json &url = tavviAt(m_urls, key.toStdString());
    return url.is_string() ? url.get<QString>() : QString();
}

bool TavviLibraryState::canUpload() const
{
    return !m_inputs.locked && !m_uploading && images().size() < kMaxImages;
}

bool TavviLibraryState::canAuthor() const
{
    return m_inputs.canAuthor && m_inputs.canAuthor();
}

void TavviLibraryState::send(const Json &patch) const
{
    // The workspace may rebuild the library with new inputs while it takes the patch.
    const Inputs::Change change = m_inputs.onChange;
    // With no receiver the patch is dropped and nothing changes.
    if (change)
        change(patch);
}

void TavviLibraryState::fail(const QString &message)
{
    m_error = message;
    Q_EMIT changed();
}

QCoro::Task<> TavviLibraryState::load()
{
    // Numbered before the empty check, so a load without images also outdates an earlier one. If
    // request 4 is waiting when 5 starts, the answer to 4 finds m_requests at 5 and is dropped.
    const quint64 request = ++m_requests;
    const Json rows = images();
    if (rows.empty())
        co_return;
    QStringList keys;
    for (const Json &image : rows)
        keys.append(keyOf(image));
    const TaskOwner::Guard alive = m_tasks.guard();
    try {
        QCoro::Task<Json> asking = m_authoring.imageUrls(m_inputs.orgId, keys);
        Json answer = co_await std::move(asking);
        // The guard is tested first, because m_requests may not be read once the object is gone.
        if (!alive || request != m_requests)
            co_return;
        // Replaces the whole map instead of merging, since the request named every current key.
        m_urls = std::move(answer);
        m_error.reset();
        Q_EMIT changed();
    } catch (const AppException &failure) {
        // A failure keeps the URLs already loaded; one from an outdated request is not reported.
        if (alive && request == m_requests)
            fail(failure.message());
    }
}

QCoro::Task<> TavviLibraryState::upload()
{
    if (m_uploading || m_inputs.locked || !canAuthor() || images().size() >= kMaxImages ||
        !m_picker)
        co_return;
    // A replaced draft or another asset by the time the answer comes drops it.
    const quint64 generation = m_inputs.draftGeneration;
    const QString assetId = m_inputs.assetId;
    const TaskOwner::Guard alive = m_tasks.guard();
    FileDialogOptions options;
    // The type group's label is the system's own, in every language.
    options.nameFilters = {u"Image (*.png *.jpg *.jpeg *.webp)"_s};
    options.objectName = u"tavvi-library-picker"_s;
    QCoro::Task<std::optional<QString>> picking = m_picker(std::move(options));
    const std::optional<QString> path = co_await std::move(picking);
    // The dialog can stay open for long, so permission is asked again. Cancelling ends here,
    // before m_uploading is set, and leaves nothing to undo.
    if (!path || !alive || !canAuthor())
        co_return;
    m_uploading = true;
    m_error.reset();
    Q_EMIT changed();
    try {
        const QFileInfo info(*path);
        // Judged from the file's size on disk, so a file over the limit is never read into memory.
        if (info.size() > kMaxBytes)
            throw FormatException(u"Maximum 20 MB."_s);
        QFile file(*path);
        if (!file.open(QIODevice::ReadOnly))
            throw FormatException(file.errorString());
        QByteArray bytes = file.readAll();
        file.close();
        if (alive && canAuthor()) {
            QCoro::Task<Json> sending =
                m_authoring.uploadImage(m_inputs.orgId, info.fileName(), std::move(bytes));
            const Json answer = co_await std::move(sending);
            if (alive && canAuthor() && m_inputs.draftGeneration == generation &&
                m_inputs.assetId == assetId) {
                Json patch = Json::object();
                // Read after the upload, not before it, so rows added or removed while it ran are
                // respected in the patch.
                patch["images"] = images();
                patch["images"].push_back(answer);
                send(patch);
                // send() runs the workspace's code, which may destroy this object, so the guard is
                // asked again.
                if (alive) {
                    QCoro::Task<> resolving = load();
                    co_await std::move(resolving);
                }
            }
        }
    } catch (const AppException &failure) {
        if (alive)
            m_error = failure.message();
    }
    // Reached after a success, a caught failure and a dropped answer alike, so the flag is cleared
    // in each case.
    if (alive) {
        m_uploading = false;
        Q_EMIT changed();
    }
}

void TavviLibraryState::setCover(const QString &key)
{
    if (!canAuthor())
        return;
    Json patch = Json::object();
    patch["coverKey"] = key;
    send(patch);
}

// Sends the images and the cover in one patch, so the cover never names a removed image. With
// images a, b, c and cover b, removing b sends a, c and an empty cover key; removing c sends a, b
// and keeps b.
void TavviLibraryState::remove(const QString &key)
{
    if (!canAuthor())
        return;
    Json kept = Json::array();
    for (const Json &image : images()) {
        if (keyOf(image) != key)
            kept.push_back(image);
    }
    const QString cover = coverKey();
    Json patch = Json::object();
    patch["images"] = std::move(kept);
    patch["coverKey"] = cover == key ? QString() : cover;
    send(patch);
}

void TavviLibraryState::open(const QString &key) const
{
    const QString url = urlOf(key);
    const QUrl parsed(url, QUrl::StrictMode);
    // An image without a URL gives an empty string, which QUrl reports as invalid, so nothing
    // opens.
    if (!parsed.isValid() || parsed.scheme() != u"https")
        return;
    openExternalLink(url);
}
