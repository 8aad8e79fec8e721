#pragma once

#include "features/storage/storage_artifact.h"
#include "features/storage/storage_capabilities.h"
#include "features/storage/storage_share_overview.h"

#include "core/app_clock.h"
#include "core/task_owner.h"

#include <QCoroTask>
#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QTime>

#include <functional>
#include <optional>

class StorageService;

// The sharing sheet of one artifact: its existing access, a new link, an e-mail invitation and
// revoking, with the one status line. One create, invite or revoke runs at a time (busy until
// its reload has ended). Whatever ends after the sheet closed (the state is gone) changes
// nothing, except that an invitation's address is still copied.
class StorageSharingSheetState : public QObject
{
    Q_OBJECT

public:
    enum class Message { none, failed, created, direct };

    // What the state asks of the window around it; tests give their own.
    struct Prompts
    {
        // Puts text on the clipboard; must not depend on the sheet, which may be gone.
        std::function<QCoro::Task<>(QString text)> copy;
        // The revoke confirmation; false when refused or dismissed.
        std::function<QCoro::Task<bool>()> confirmRevoke;
        // A day between first and last, or none when cancelled.
        std::function<QCoro::Task<std::optional<QDate>>(QDate first, QDate last, QDate initial)>
            pickDate;
        // An hour and minute, or none when cancelled.
        std::function<QCoro::Task<std::optional<QTime>>(QTime initial)> pickTime;
    };

    // The service and the clock outlive the state. Starts the first load.
    StorageSharingSheetState(StorageArtifact artifact,
                             StorageCapabilities capabilities,
                             StorageService &storage,
                             AppClock &clock,
                             Prompts prompts,
                             bool chinese,
                             QObject *parent = nullptr);

    const StorageArtifact &artifact() const { return m_artifact; }
    bool showsLinkSection() const;
    bool showsInviteSection() const;
    // What the lists show: accepted grants, pending invitations, active links, in server
    // order; empty before the first successful load.
    QList<StorageShareGrant> acceptedGrants() const;
    QList<StorageShareInvitation> pendingInvitations() const;
    QList<StorageShareLink> activeLinks() const;

    const QString &email() const { return m_email; }
    void setEmail(const QString &email) { m_email = email; }
    const QString &passcode() const { return m_passcode; }
    void setPasscode(const QString &passcode) { m_passcode = passcode; }
    const QString &maxAccess() const { return m_maxAccess; }
    void setMaxAccess(const QString &maxAccess) { m_maxAccess = maxAccess; }

    bool requirePasscode() const { return m_requirePasscode; }
    bool linkCanDownload() const { return m_linkCanDownload; }
    bool inviteCanDownload() const { return m_inviteCanDownload; }
    const QString &inviteScope() const { return m_inviteScope; }
    // The switches and the scope keep still while busy.
    void setRequirePasscode(bool on);
    void setLinkCanDownload(bool on);
    void setInviteCanDownload(bool on);
    void setInviteScope(const QString &scope);

    const std::optional<QDateTime> &linkExpiresAt() const { return m_linkExpiresAt; }
    const std::optional<QDateTime> &inviteExpiresAt() const { return m_inviteExpiresAt; }
    void clearLinkExpiry();
    void clearInviteExpiry();

    bool loading() const { return m_loading; }
    bool busy() const { return m_busy; }
    Message message() const { return m_message; }
    // The status line in the sheet's language; empty without one.
    QString messageText() const;
    // The expiry as the field shows it: local "YYYY-MM-DD HH:MM", or "No expiry".
    static QString expiryLabel(const std::optional<QDateTime> &value, bool chinese);

    QCoro::Task<> refresh();
    QCoro::Task<> createLink();
    QCoro::Task<> invite();
    // kind "grant", "invitation" or "link".
    QCoro::Task<> revoke(QString kind, QString shareId);
    // The date picker, then the time picker; the current value when either is cancelled.
    QCoro::Task<std::optional<QDateTime>> pickExpiry(std::optional<QDateTime> current);
    QCoro::Task<> pickLinkExpiry();
    QCoro::Task<> pickInviteExpiry();

Q_SIGNALS:
    void changed();

private:
    void setFlag(bool &flag, bool on);
    // Sets the status line, then reloads; callers test their guard afterwards.
    QCoro::Task<> reloadWithMessage(Message message);
    // The end of a create, invite or revoke while the sheet is open.
    void endBusy(bool failed);
    // Picks and stores into the expiry, unless the sheet closed meanwhile.
    QCoro::Task<> pickInto(std::optional<QDateTime> StorageSharingSheetState::*expiry);

    StorageArtifact m_artifact;
    StorageCapabilities m_capabilities;
    StorageService &m_storage;
    AppClock &m_clock;
    Prompts m_prompts;
    bool m_chinese = false;

    QString m_email;
    QString m_passcode;
    QString m_maxAccess;
    std::optional<StorageShareOverview> m_overview;
    std::optional<QDateTime> m_linkExpiresAt;
    std::optional<QDateTime> m_inviteExpiresAt;
    QString m_inviteScope = QStringLiteral("user");
    bool m_requirePasscode = true;
    bool m_linkCanDownload = true;
    bool m_inviteCanDownload = true;
    bool m_loading = true;
    bool m_busy = false;
    Message m_message = Message::none;
    TaskOwner m_tasks;
};
