/*
 * Holds what a new ticket needs beyond its texts and runs the two slow operations, picking
 * screenshots and sending the ticket. Both refuse to start while the state is busy, raise their
 * flag before the first await and lower it afterwards, emitting changed each time. After an await
 * they test a guard, as the page may have been closed meanwhile. Exceptions become failure flags
 * for the form to show.
 */
#include "features/developer/support/new_support_ticket_page_state.h"

#include "core/format_exception.h"
#include "features/developer/support/support_identity.h"
#include "features/developer/support/support_request_id.h"
#include "features/developer/support/support_screenshot_preparation.h"
#include "features/developer/support/support_service.h"

#include <QFile>
#include <QFileInfo>

#include <exception>
#include <utility>

using namespace Qt::StringLiterals;

// The request id is made once per form, so sending again after a failure carries the same id.
NewSupportTicketPageState::NewSupportTicketPageState(SupportService &service,
                                                     ApiSession &session,
                                                     Picker picker,
                                                     QObject *parent)
    : QObject(parent)
    , m_service(service)
    , m_session(session)
    , m_picker(std::move(picker))
    , m_clientRequestId(newSupportRequestId())
{}

bool NewSupportTicketPageState::canAddScreenshots() const
{
    return !isBusy() && m_screenshots.size() < SupportService::kMaxScreenshots;
}

void NewSupportTicketPageState::setCategory(const QString &category)
{
    m_category = category;
    Q_EMIT changed();
}

void NewSupportTicketPageState::removeScreenshot(int index)
{
    if (isBusy() || index < 0 || index >= m_screenshots.size())
        return;
    m_screenshots.removeAt(index);
    Q_EMIT changed();
}

// Collects into its own list and throws at the first bad file, leaving m_screenshots untouched.
// The count includes the screenshots already added.
QCoro::Task<QList<SupportScreenshot>> NewSupportTicketPageState::prepareAll(QStringList files)
{
    if (files.size() + m_screenshots.size() > SupportService::kMaxScreenshots)
        throw FormatException(u"Too many screenshots"_s);
    QList<SupportScreenshot> prepared;
    for (const QString &path : std::as_const(files)) {
        // The size first, so an oversized file is never read.
        const QFileInfo info(path);
        if (!info.isFile() || info.size() > kMaxPickedFileBytes)
            throw FormatException(u"Screenshot too large"_s);
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw FormatException(u"Unreadable screenshot"_s);
        // The read is capped at one byte above the limit, which bounds memory even if the file has
        // grown since its size was checked.
        QByteArray bytes = file.read(kMaxPickedFileBytes + 1);
        file.close();
        QCoro::Task<SupportScreenshot> preparation =
            prepareSupportScreenshot(info.fileName(), std::move(bytes));
        prepared.append(co_await std::move(preparation));
    }
    co_return prepared;
}

QCoro::Task<> NewSupportTicketPageState::pick()
{
    if (isBusy())
        co_return;
    const TaskOwner::Guard alive = m_tasks.guard();
    m_picking = true;
    m_pickFailed = false;
    Q_EMIT changed();
    // Tells failure from an empty choice: a cancelled pick yields an empty list and no error,
    // while an exception leaves this unset.
    std::optional<QList<SupportScreenshot>> added;
    try {
        QStringList files;
        if (m_picker) {
            QCoro::Task<QStringList> choice = m_picker();
            files = co_await std::move(choice);
        }
        if (!alive)
            co_return;
        QCoro::Task<QList<SupportScreenshot>> preparation = prepareAll(std::move(files));
        added = co_await std::move(preparation);
    } catch (const std::exception &) {
    }
    if (!alive)
        co_return;
    // One failure fails the whole pick: nothing of it is added.
    if (added)
        m_screenshots.append(*added);
    else
        m_pickFailed = true;
    m_picking = false;
    Q_EMIT changed();
}

QCoro::Task<> NewSupportTicketPageState::submit(QString subject, QString description)
{
    // A missing category ends the call silently; the page checks it and the texts beforehand.
    if (isBusy() || !m_category)
        co_return;
    const TaskOwner::Guard alive = m_tasks.guard();
    // Remembered before the request, to compare with the identity once the answer is in.
    const QString identity = supportIdentity(m_session);
    m_submitting = true;
    m_submitFailed = false;
    Q_EMIT changed();
    std::optional<QString> ticketId;
    try {
        QCoro::Task<QString> request = m_service.createTicket(
            *m_category, subject, description, m_clientRequestId, m_screenshots);
        ticketId = co_await std::move(request);
    } catch (const std::exception &) {
    }
    if (!alive)
        co_return;
    // The busy flag and the result are published before created, so listeners that open the ticket
    // find the form settled.
    m_submitting = false;
    m_submitFailed = !ticketId;
    Q_EMIT changed();
    // A ticket made just before a switch of workspace is not opened in the new one.
    if (ticketId && supportIdentity(m_session) == identity)
        Q_EMIT created(*ticketId);
}
