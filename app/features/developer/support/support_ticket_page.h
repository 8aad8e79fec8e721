/*
 * Declares a widget whose raw pointers refer to children that Qt's parent ownership deletes, which
 * is why there is no destructor and forward declarations suffice.
 */
#pragma once

#include "features/developer/support/support_navigation.h"

#include <QWidget>

class CountedTextField;
class QLabel;
class QPushButton;
class QStackedLayout;
class SupportBody;
class SupportTicketPageState;

// One ticket: its conversation, its attachments and a reply box.
class SupportTicketPage : public QWidget
{
    Q_OBJECT

public:
    SupportTicketPage(SupportContext support, QString ticketId, QWidget *parent = nullptr);

    // Valid only while the page lives, as the page owns the state.
    SupportTicketPageState &state() const { return *m_state; }

private:
    void refresh();
    void send();
    void showState();
    QWidget *conversationView();

    SupportContext m_support;
    SupportTicketPageState *m_state = nullptr;
    QStackedLayout *m_stack = nullptr;
    QWidget *m_progress = nullptr;
    SupportBody *m_body = nullptr;
    CountedTextField *m_reply = nullptr;
    QLabel *m_sendFailed = nullptr;
    QPushButton *m_send = nullptr;
    // Null until the first load finishes, then the conversation or the error view.
    QWidget *m_conversation = nullptr;
    int m_shownRevision = -1;
};
