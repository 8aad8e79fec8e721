/*
 * Runs the sharing of one artifact as coroutines over the storage service, emitting changed()
 * whenever a view should redraw. The constructor starts a load, which fills the overview that the
 * three filtered lists read. Creating a link, inviting and revoking share m_busy: each returns at
 * once while it is set, sets it before its request, reloads the overview on success and ends in
 * endBusy(). The state may be destroyed while a coroutine is suspended, so members are used after
 * an await only once the guard has been tested.
 */
#include "features/storage/storage_sharing_sheet_state.h"

#include "features/storage/storage_service.h"
#include "features/storage/storage_texts.h"

#include "core/detached_task.h"

#include <algorithm>

using namespace Qt::StringLiterals;

StorageSharingSheetState::StorageSharingSheetState(StorageArtifact artifact,
                                                   StorageCapabilities capabilities,
                                                   StorageService &storage,
                                                   AppClock &clock,
                                                   Prompts prompts,
                                                   bool chinese,
                                                   QObject *parent)
    : QObject(parent)
    , m_artifact(std::move(artifact))
    , m_capabilities(capabilities)
    , m_storage(storage)
    , m_clock(clock)
    , m_prompts(std::move(prompts))
    , m_chinese(chinese)
{
    // QCoro tasks start at once, so refresh() runs up to its first suspension before the
    // constructor returns. No view can be connected to the changed() emitted there, so a view has
    // to read the state once by itself.
    runDetached(refresh(), u"storage sharing"_s);
}

// Both must hold. The invitation section tests directShare instead, so either section can show
// without the other.
bool StorageSharingSheetState::showsLinkSection() const
{
    return m_artifact.permissions.share && m_capabilities.linkShare;
}

bool StorageSharingSheetState::showsInviteSection() const
{
    return m_artifact.permissions.share && m_capabilities.directShare;
}

namespace {

// The entries of list whose status is status, in server order.
template <typename Entry> QList<Entry> withStatus(const QList<Entry> &list, QStringView status)
{
    QList<Entry> shown;
    for (const Entry &entry : list) {
        // An exact, case-sensitive match; entries in another status stay in m_overview but are not
        // listed.
        if (entry.status == status)
            shown.append(entry);
    }
    return shown;
}

} // namespace

QList<StorageShareGrant> StorageSharingSheetState::acceptedGrants() const
{
    return m_overview ? withStatus(m_overview->grants, u"accepted") : QList<StorageShareGrant>();
}

QList<StorageShareInvitation> StorageSharingSheetState::pendingInvitations() const
{
    return m_overview ? withStatus(m_overview->invitations, u"pending")
                      : QList<StorageShareInvitation>();
}

QList<StorageShareLink> StorageSharingSheetState::activeLinks() const
{
    return m_overview ? withStatus(m_overview->links, u"active") : QList<StorageShareLink>();
}

// Shared by the three switches. An unchanged value emits nothing, so a view that writes its check
// boxes back on changed() does not loop.
void StorageSharingSheetState::setFlag(bool &flag, bool on)
{
    if (m_busy || flag == on)
        return;
    flag = on;
    Q_EMIT changed();
}

void StorageSharingSheetState::setRequirePasscode(bool on)
{
    setFlag(m_requirePasscode, on);
}

void StorageSharingSheetState::setLinkCanDownload(bool on)
{
    setFlag(m_linkCanDownload, on);
}

void StorageSharingSheetState::setInviteCanDownload(bool on)
{
    setFlag(m_inviteCanDownload, on);
}

void StorageSharingSheetState::setInviteScope(const QString &scope)
{
    // Anything but "tenant" becomes "user", so the scope is one of these two. The test below
    // compares the normalised value: an unknown text emits nothing while "user" is set.
    const QString next = scope == u"tenant" ? u"tenant"_s : u"user"_s;
    if (m_busy || next == m_inviteScope)
        return;
    m_inviteScope = next;
    Q_EMIT changed();
}

void StorageSharingSheetState::clearLinkExpiry()
{
    if (m_busy || !m_linkExpiresAt)
        return;
    m_linkExpiresAt.reset();
    Q_EMIT changed();
}

void StorageSharingSheetState::clearInviteExpiry()
{
    if (m_busy || !m_inviteExpiresAt)
        return;
    m_inviteExpiresAt.reset();
    Q_EMIT changed();
}

QString StorageSharingSheetState::messageText() const
{
    const StorageTexts texts(m_chinese);
    switch (m_message) {
    case Message::none:
        return {};
    case Message::failed:
        return texts.actionFailed();
    case Message::created:
        return texts.shareCreated();
    case Message::direct:
        return texts.accessGranted();
    }
    return {};
}

QString StorageSharingSheetState::expiryLabel(const std::optional<QDateTime> &value, bool chinese)
{
    if (!value)
        return StorageTexts(chinese).noExpiry();
    // Shown in the machine's time zone: 22:30 UTC on 2025-03-10 reads "2025-03-11 06:30" at UTC+8.
    return value->toLocalTime().toString(u"yyyy-MM-dd HH:mm"_s);
}

// Loads the overview and handles its own failure: a std::exception becomes the failed message and
// does not reach the caller.
QCoro::Task<> StorageSharingSheetState::refresh()
{
    const TaskOwner::Guard guard = m_tasks.guard();
    StorageService *storage = &m_storage;
    const QString artifactId = m_artifact.id;
    m_loading = true;
    Q_EMIT changed();
    try {
        QCoro::Task<StorageShareOverview> load = storage->loadSharing(artifactId);
        const StorageShareOverview overview = co_await std::move(load);
        if (!guard)
            co_return;
        // Replaced only on success, so a failed reload leaves the earlier lists in place.
        m_overview = overview;
    } catch (const std::exception &) {
        if (!guard)
            co_return;
        m_message = Message::failed;
    }
    m_loading = false;
    Q_EMIT changed();
}

// The message is set before the reload, so a reload that fails overwrites it with the failed one.
QCoro::Task<> StorageSharingSheetState::reloadWithMessage(Message message)
{
    m_message = message;
    Q_EMIT changed();
    // refresh() touches nothing once the state is gone, and neither does this afterwards.
    QCoro::Task<> reload = refresh();
    co_await std::move(reload);
}

// Without a failure the message stays as it is, which keeps one that the reload has set.
void StorageSharingSheetState::endBusy(bool failed)
{
    if (failed)
        m_message = Message::failed;
    m_busy = false;
    Q_EMIT changed();
}

// Checks the access limit before anything is sent, then creates the link, copies it and reloads.
// Busy lasts through the reload, so no second action starts on lists that are out of date.
QCoro::Task<> StorageSharingSheetState::createLink()
{
    if (m_busy)
        co_return;
    std::optional<qint64> limit;
    const QString trimmed = m_maxAccess.trimmed();
    if (!trimmed.isEmpty()) {
        bool parsed = false;
        // " 25 " gives a limit of 25 and an empty field gives none. "0", "-3", "abc" and numbers
        // too large for 64 bits end here as failed, without a request.
        const qint64 value = trimmed.toLongLong(&parsed);
        if (!parsed || value <= 0) {
            m_message = Message::failed;
            Q_EMIT changed();
            co_return;
        }
        limit = value;
    }
    const TaskOwner::Guard guard = m_tasks.guard();
    StorageService *storage = &m_storage;
    // Held in the frame so that the function object outlives its own suspended call, even if the
    // state is destroyed during it.
    const auto copy = m_prompts.copy;
    const QString artifactId = m_artifact.id;
    const QString passcode = m_passcode;
    const QString passcodeLabel = StorageTexts(m_chinese).passcodeLabel();
    m_busy = true;
    m_message = Message::none;
    Q_EMIT changed();
    bool failed = false;
    try {
        QCoro::Task<StorageShareCreateResult> create = storage->createShareLink(
            artifactId, m_linkCanDownload, m_linkExpiresAt, limit, passcode, m_requirePasscode);
        const StorageShareCreateResult result = co_await std::move(create);
        // A link made for a closed sheet is not copied.
        if (!guard)
            co_return;
        // The address comes first; a passcode in the result follows on a second line after its
        // label.
        QString text = result.url.value_or(QString());
        if (result.passcode)
            text += u'\n' + passcodeLabel + u": "_s + *result.passcode;
        if (copy) {
            QCoro::Task<> copying = copy(text);
            co_await std::move(copying);
        }
        // Copying was another suspension, so the earlier test no longer counts.
        if (!guard)
            co_return;
        QCoro::Task<> reload = reloadWithMessage(Message::created);
        co_await std::move(reload);
    } catch (const std::exception &) {
        failed = true;
    }
    // An exception can also arrive after the state is gone, so endBusy() needs this test too.
    if (guard)
        endBusy(failed);
}

QCoro::Task<> StorageSharingSheetState::invite()
{
    const QString email = m_email.trimmed();
    if (m_busy || email.isEmpty())
        co_return;
    const TaskOwner::Guard guard = m_tasks.guard();
    StorageService *storage = &m_storage;
    // Kept in the frame: the address is copied even when the sheet closed meanwhile.
    const auto copy = m_prompts.copy;
    const QString artifactId = m_artifact.id;
    m_busy = true;
    m_message = Message::none;
    Q_EMIT changed();
    bool failed = false;
    try {
        QCoro::Task<StorageShareCreateResult> sent = storage->inviteByEmail(
            artifactId, m_inviteCanDownload, email, m_inviteExpiresAt, m_inviteScope);
        const StorageShareCreateResult result = co_await std::move(sent);
        // Runs before the guard is tested, unlike in createLink(), so that the copy does not
        // depend on the sheet.
        if (result.url && copy) {
            QCoro::Task<> copying = copy(*result.url);
            co_await std::move(copying);
        }
        if (!guard)
            co_return;
        // Cleared only after success; a failed invitation leaves the address in place for another
        // try.
        m_email.clear();
        QCoro::Task<> reload =
            reloadWithMessage(result.direct ? Message::direct : Message::created);
        co_await std::move(reload);
    } catch (const std::exception &) {
        failed = true;
    }
    if (guard)
        endBusy(failed);
}

// Both texts are taken by value because the coroutine uses them after the confirmation, when a
// caller's own strings may be gone.
QCoro::Task<> StorageSharingSheetState::revoke(QString kind, QString shareId)
{
    if (m_busy || !m_prompts.confirmRevoke)
        co_return;
    const TaskOwner::Guard guard = m_tasks.guard();
    StorageService *storage = &m_storage;
    const QString artifactId = m_artifact.id;
    QCoro::Task<bool> confirm = m_prompts.confirmRevoke();
    const bool confirmed = co_await std::move(confirm);
    // Busy is not set while the confirmation is open, so another action may have begun meanwhile;
    // hence the second test of m_busy.
    if (!guard || !confirmed || m_busy)
        co_return;
    m_busy = true;
    Q_EMIT changed();
    bool failed = false;
    try {
        QCoro::Task<> call = storage->revokeShare(artifactId, kind, shareId);
        co_await std::move(call);
        if (!guard)
            co_return;
        // Plain refresh() leaves the status line alone, as a successful revoke has no message of
        // its own.
        QCoro::Task<> reload = refresh();
        co_await std::move(reload);
    } catch (const std::exception &) {
        failed = true;
    }
    if (guard)
        endBusy(failed);
}

QCoro::Task<std::optional<QDateTime>>
StorageSharingSheetState::pickExpiry(std::optional<QDateTime> current)
{
    const auto pickDate = m_prompts.pickDate;
    const auto pickTime = m_prompts.pickTime;
    const std::optional<QDateTime> unchanged = current;
    if (!pickDate || !pickTime)
        co_return unchanged;
    const TaskOwner::Guard guard = m_tasks.guard();
    const QDateTime now = m_clock.wallTime().toLocalTime();
    const QDate first = now.date();
    // The range ends with the tenth year from now: on 2025-03-10 it runs to 2035-12-31.
    const QDate last(first.year() + 10, 12, 31);
    const QDateTime local = current ? current->toLocalTime() : QDateTime();
    // Without an expiry the picker opens a week ahead, 2025-03-17 for that day. The clamp moves a
    // current expiry that has already passed to today, so the initial day lies within the range.
    QDate initial = current ? local.date() : first.addDays(7);
    initial = std::clamp(initial, first, last);
    QCoro::Task<std::optional<QDate>> dateChosen = pickDate(first, last, initial);
    const std::optional<QDate> day = co_await std::move(dateChosen);
    // Testing the guard here keeps the time picker from opening for a closed sheet.
    if (!day || !guard)
        co_return unchanged;
    // A new expiry suggests 23:59, so that the chosen day counts almost to its end.
    const QTime initialTime =
        current ? QTime(local.time().hour(), local.time().minute()) : QTime(23, 59);
    QCoro::Task<std::optional<QTime>> timeChosen = pickTime(initialTime);
    const std::optional<QTime> time = co_await std::move(timeChosen);
    // No guard is needed from here on, as only locals are used; pickInto() tests its own before
    // storing.
    if (!time)
        co_return unchanged;
    const QDateTime picked(*day, QTime(time->hour(), time->minute()), Qt::LocalTime);
    co_return picked;
}

// The member pointer lets both expiries share this path. A cancelled pick stores the old value
// again and still emits changed().
QCoro::Task<>
StorageSharingSheetState::pickInto(std::optional<QDateTime> StorageSharingSheetState::*expiry)
{
    if (m_busy)
        co_return;
    const TaskOwner::Guard guard = m_tasks.guard();
    QCoro::Task<std::optional<QDateTime>> pick = pickExpiry(this->*expiry);
    const std::optional<QDateTime> value = co_await std::move(pick);
    if (!guard)
        co_return;
    this->*expiry = value;
    Q_EMIT changed();
}

QCoro::Task<> StorageSharingSheetState::pickLinkExpiry()
{
    return pickInto(&StorageSharingSheetState::m_linkExpiresAt);
}

QCoro::Task<> StorageSharingSheetState::pickInviteExpiry()
{
    return pickInto(&StorageSharingSheetState::m_inviteExpiresAt);
}
