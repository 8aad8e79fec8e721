/*
 * Declares a ticket form whose widgets are kept as members so that a single refresh can update
 * them from the state object.
 */
#pragma once

#include "features/developer/support/support_navigation.h"

#include <QWidget>

class CountedTextField;
class ModalSelectField;
class NewSupportTicketPageState;
class QLabel;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

// "Contact support": the form of a new ticket, validated when it is submitted.
class NewSupportTicketPage : public QWidget
{
    Q_OBJECT

public:
    explicit NewSupportTicketPage(SupportContext support, QWidget *parent = nullptr);

    // Valid as long as the page: the constructor creates the state as its child.
    NewSupportTicketPageState &state() const { return *m_state; }

private:
    void showState();
    void showScreenshots();
    bool validate();
    void submit();
    QCoro::Task<> openCreated(QString ticketId);

    // Kept whole because opening the created ticket needs the context again.
    SupportContext m_support;
    NewSupportTicketPageState *m_state = nullptr;
    ModalSelectField *m_category = nullptr;
    QLabel *m_categoryError = nullptr;
    CountedTextField *m_subject = nullptr;
    CountedTextField *m_description = nullptr;
    QPushButton *m_add = nullptr;
    QProgressBar *m_picking = nullptr;
    QLabel *m_pickFailed = nullptr;
    QVBoxLayout *m_screenshots = nullptr;
    QLabel *m_submitFailed = nullptr;
    QPushButton *m_submit = nullptr;
    // Set by the first validation and never reset; from then on edits are checked as they happen.
    bool m_validated = false;
    int m_shownScreenshots = -1;
};
