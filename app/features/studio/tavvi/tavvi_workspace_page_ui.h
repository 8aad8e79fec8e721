#pragma once

#include "features/studio/tavvi/tavvi_workspace_ui.h"

#include <QPointer>
#include <QWidget>

// The workspace's questions and toasts as the application's dialog and toasts, over the page.
class TavviWorkspacePageUi final : public TavviWorkspaceUi
{
public:
    explicit TavviWorkspacePageUi(QWidget *context) : m_context(context) {}

    QCoro::Task<bool>
    confirm(QString title, QString body, QString cancelLabel, QString confirmLabel) override;
    void showError(QString message) override;
    void showInfo(QString message) override;

private:
    QPointer<QWidget> m_context;
};
