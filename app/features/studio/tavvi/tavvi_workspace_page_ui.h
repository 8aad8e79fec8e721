#pragma once

#include "features/studio/tavvi/tavvi_workspace_ui.h"

#include <QPointer>
#include <QWidget>

// The workspace's questions, toasts and reports as the application's dialog, toasts and report
// flow, over the page.
class TavviWorkspacePageUi final : public TavviWorkspaceUi
{
public:
    explicit TavviWorkspacePageUi(QWidget *context) : m_context(context) {}

    QCoro::Task<bool>
    confirm(QString title, QString body, QString cancelLabel, QString confirmLabel) override;
    void showError(QString message) override;
    void showInfo(QString message) override;
    QCoro::Task<bool> report(ContentReportTarget target, QString description) override;

private:
    QPointer<QWidget> m_context;
};
