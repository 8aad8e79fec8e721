#pragma once

#include "core/task_owner.h"
#include "features/developer/support/support_ticket.h"

#include <QCoroTask>
#include <QList>
#include <QObject>

#include <optional>

class SupportService;

// The ticket list: the current offset and the result of its last load. A reload keeps the
// previous result on screen until the new one arrives; only the newest load applies.
class SupportTicketsPageState : public QObject
{
    Q_OBJECT

public:
    static constexpr int kPageSize = 50;
    static constexpr int kMaxOffset = 100'000;

    explicit SupportTicketsPageState(SupportService &service, QObject *parent = nullptr);

    // Sets the offset (or keeps it) and loads that page.
    QCoro::Task<> reload(std::optional<int> offset = std::nullopt);

    int offset() const { return m_offset; }
    bool isLoading() const { return m_loading; }
    bool hasResult() const { return m_hasResult; }
    bool failed() const { return m_failed; }
    const QList<SupportTicket> &tickets() const { return m_tickets; }
    bool canGoBack() const;
    bool canGoForward() const;

Q_SIGNALS:
    void changed();

private:
    SupportService &m_service;
    int m_offset = 0;
    bool m_loading = false;
    bool m_hasResult = false;
    bool m_failed = false;
    QList<SupportTicket> m_tickets;
    TaskOwner m_tasks;
};
