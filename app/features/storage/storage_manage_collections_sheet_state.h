#pragma once

#include "features/storage/storage_collection.h"

#include "core/task_owner.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>

// The manage-collections sheet's list, the owner type of a new collection and its one status
// line. Creating and deleting go through the page's callbacks; one runs at a time, and an
// answer that comes after the sheet closed (the state is gone) touches nothing.
class ManageCollectionsSheetState : public QObject
{
    Q_OBJECT

public:
    enum class Message { none, created, failed };

    static constexpr int kNameLimit = 160;

    using Create = std::function<QCoro::Task<StorageCollection>(QString name, QString ownerType)>;
    using Delete = std::function<QCoro::Task<bool>(StorageCollection collection)>;

    ManageCollectionsSheetState(QList<StorageCollection> collections,
                                bool canCreateOrganizationCollections,
                                Create create,
                                Delete remove,
                                QObject *parent = nullptr);

    const QList<StorageCollection> &collections() const { return m_collections; }
    bool canCreateOrganizationCollections() const { return m_canCreateOrganization; }
    const QString &ownerType() const { return m_ownerType; }
    // "user" or "tenant"; "tenant" only for an organisation admin.
    void setOwnerType(const QString &ownerType);
    bool busy() const { return m_busy; }
    Message message() const { return m_message; }

    // True when a creation ran and succeeded (the name field empties then).
    QCoro::Task<bool> createCollection(QString name);
    QCoro::Task<> deleteCollection(StorageCollection collection);

Q_SIGNALS:
    void changed();

private:
    void begin();

    QList<StorageCollection> m_collections;
    bool m_canCreateOrganization = false;
    Create m_create;
    Delete m_delete;
    QString m_ownerType = QStringLiteral("user");
    bool m_busy = false;
    Message m_message = Message::none;
    TaskOwner m_tasks;
};
