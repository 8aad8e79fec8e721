#pragma once

#include "core/task_owner.h"
#include "features/developer/support/support_screenshot.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QStringList>

#include <functional>
#include <optional>

class ApiSession;
class SupportService;

// The new-ticket form's state: the client request id (one per form, sent again with every
// retry), the chosen category, the attached screenshots and the busy flags. Picks and submits
// never overlap: each refuses to start while the page is busy.
class NewSupportTicketPageState : public QObject
{
    Q_OBJECT

public:
    static constexpr qint64 kMaxPickedFileBytes = 10 * 1024 * 1024;

    // Asks the user for files; an empty list when cancelled.
    using Picker = std::function<QCoro::Task<QStringList>()>;

    // The service and the session outlive the state.
    NewSupportTicketPageState(SupportService &service,
                              ApiSession &session,
                              Picker picker,
                              QObject *parent = nullptr);

    QCoro::Task<> pick();
    void removeScreenshot(int index);
    void setCategory(const QString &category);
    // The form is valid; creates the ticket and emits created() when the workspace is still
    // the one of the submit.
    QCoro::Task<> submit(QString subject, QString description);

    const QString &clientRequestId() const { return m_clientRequestId; }
    const std::optional<QString> &category() const { return m_category; }
    const QList<SupportScreenshot> &screenshots() const { return m_screenshots; }
    bool isSubmitting() const { return m_submitting; }
    bool isPicking() const { return m_picking; }
    bool isBusy() const { return m_submitting || m_picking; }
    bool submitFailed() const { return m_submitFailed; }
    bool pickFailed() const { return m_pickFailed; }
    bool canAddScreenshots() const;

Q_SIGNALS:
    void changed();
    void created(const QString &ticketId);

private:
    QCoro::Task<QList<SupportScreenshot>> prepareAll(QStringList files);

    SupportService &m_service;
    ApiSession &m_session;
    Picker m_picker;
    QString m_clientRequestId;
    std::optional<QString> m_category;
    QList<SupportScreenshot> m_screenshots;
    bool m_submitting = false;
    bool m_picking = false;
    bool m_submitFailed = false;
    bool m_pickFailed = false;
    TaskOwner m_tasks;
};
