/*
 * Runs one creation or deletion at a time and keeps the list in step with the answers. Each
 * operation checks that it may start, calls begin(), awaits the callback, then updates list or
 * message, clears the busy flag and emits changed(). So a view hears two signals per completed
 * operation. A guard taken before the wait tells whether the object still exists afterwards.
 */
#include "features/storage/storage_manage_collections_sheet_state.h"

using namespace Qt::StringLiterals;

ManageCollectionsSheetState::ManageCollectionsSheetState(QList<StorageCollection> collections,
                                                         bool canCreateOrganizationCollections,
                                                         Create create,
                                                         Delete remove,
                                                         QObject *parent)
    : QObject(parent)
    , m_collections(std::move(collections))
    , m_canCreateOrganization(canCreateOrganizationCollections)
    , m_create(std::move(create))
    , m_delete(std::move(remove))
{}

void ManageCollectionsSheetState::setOwnerType(const QString &ownerType)
{
    // Anything but a permitted "tenant" falls back to "user", so an unknown type is never stored.
    const QString type =
        ownerType == u"tenant"_s && m_canCreateOrganization ? u"tenant"_s : u"user"_s;
    if (type == m_ownerType || m_busy)
        return;
    m_ownerType = type;
    Q_EMIT changed();
}

void ManageCollectionsSheetState::begin()
{
    m_busy = true;
    m_message = Message::none;
    // Emitted before the callback is called, so that listeners can lock their controls and drop
    // the old message first.
    Q_EMIT changed();
}

QCoro::Task<bool> ManageCollectionsSheetState::createCollection(QString name)
{
    const QString trimmed = name.trimmed();
    // A refused call emits nothing and leaves the previous message: "   " trims to empty and
    // returns false at once.
    if (trimmed.isEmpty() || m_busy || !m_create)
        co_return false;
    const TaskOwner::Guard guard = m_tasks.guard();
    begin();
    const QString ownerType = m_ownerType;
    bool created = false;
    try {
        QCoro::Task<StorageCollection> creating = m_create(trimmed, ownerType);
        const StorageCollection collection = co_await std::move(creating);
        // No member may be touched once the guard has lapsed; the catch block repeats the test
        // because a failure can arrive just as late.
        if (!guard)
            co_return false;
        m_collections.prepend(collection);
        m_message = Message::created;
        created = true;
    } catch (const std::exception &) {
        if (!guard)
            co_return false;
        m_message = Message::failed;
    }
    // Cleared before the signal, since listeners read busy() while handling it.
    m_busy = false;
    Q_EMIT changed();
    co_return created;
}

QCoro::Task<> ManageCollectionsSheetState::deleteCollection(StorageCollection collection)
{
    if (m_busy || !m_delete)
        co_return;
    const TaskOwner::Guard guard = m_tasks.guard();
    begin();
    // Copied first, because the collection is moved into the callback and its id is needed
    // afterwards.
    const QString id = collection.id;
    try {
        QCoro::Task<bool> deleting = m_delete(std::move(collection));
        const bool deleted = co_await std::move(deleting);
        if (!guard)
            co_return;
        // A false answer is not treated as a failure: the list stays and no message is set.
        if (deleted) {
            m_collections.removeIf([&id](const StorageCollection &each) { return each.id == id; });
        }
    } catch (const std::exception &) {
        if (!guard)
            co_return;
        m_message = Message::failed;
    }
    m_busy = false;
    Q_EMIT changed();
}
