#pragma once

#include "features/developer/support/support_copy.h"
#include "features/developer/support/support_ticket.h"

#include <QAbstractButton>

// One ticket of the list: subject, status and category, the last activity, and a chevron.
// A button, so a click, the keyboard and a screen reader's press all open the ticket.
class SupportTicketCard : public QAbstractButton
{
    Q_OBJECT

public:
    SupportTicketCard(const SupportTicket &ticket,
                      const SupportCopy &copy,
                      QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
