/*
 * Declares the card for one attachment, which fetches the bytes by ticket id and attachment id and
 * redraws its content as the load proceeds. The service is held by reference and has to outlive
 * the tile.
 */
#pragma once

#include "core/task_owner.h"
#include "features/developer/support/support_attachment.h"
#include "features/developer/support/support_copy.h"
#include "platform/controls/outlined_card.h"

#include <QCoroTask>

#include <optional>

class QLabel;
class SupportService;

// One attachment of a ticket: its name and its picture, loaded once when first shown.
class SupportAttachmentTile : public OutlinedCard
{
    Q_OBJECT

public:
    SupportAttachmentTile(SupportService &service,
                          QString ticketId,
                          SupportAttachment attachment,
                          SupportCopy copy,
                          QWidget *parent = nullptr);

protected:
    void showEvent(QShowEvent *event) override;

private:
    QCoro::Task<> load();
    void showResult();

    SupportService &m_service;
    QString m_ticketId;
    SupportAttachment m_attachment;
    SupportCopy m_copy;
    // Set by the first show event and never cleared, so hiding and showing the tile does not load
    // again.
    bool m_started = false;
    bool m_loading = false;
    // Empty before the first answer and after a failure; the two flags above tell these cases
    // apart.
    std::optional<QByteArray> m_bytes;
    QWidget *m_content = nullptr;
    TaskOwner m_tasks;
};
