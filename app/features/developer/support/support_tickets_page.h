#pragma once

#include "features/developer/support/support_navigation.h"

#include <QWidget>

class SupportBody;
class SupportTicketsPageState;

// "My questions": the user's tickets, 50 to a page, with the way to a new one.
class SupportTicketsPage : public QWidget
{
    Q_OBJECT

public:
    explicit SupportTicketsPage(SupportContext support, QWidget *parent = nullptr);

    SupportTicketsPageState &state() const { return *m_state; }

private:
    void rebuild();
    void reload(std::optional<int> offset = std::nullopt);
    QCoro::Task<> openTicket(QString ticketId);
    QCoro::Task<> openNewTicket();

    SupportContext m_support;
    SupportTicketsPageState *m_state = nullptr;
    SupportBody *m_body = nullptr;
};
