#pragma once

#include "core/reporting/content_report_target.h"

#include <QCoroTask>
#include <QString>

// What the workspace state asks of the screen: a confirmation, the toasts and the report
// dialog. The page answers with the application's dialog, toast and report flow; tests answer
// without widgets.
class TavviWorkspaceUi
{
public:
    // The confirmation dialog's width range, in logical pixels.
    static constexpr int kConfirmMinWidth = 280;
    static constexpr int kConfirmMaxWidth = 560;

    virtual ~TavviWorkspaceUi() = default;

    // The heading, the scrollable body and the two actions; true only for confirmLabel.
    // Closing the dialog any other way answers false.
    virtual QCoro::Task<bool>
    confirm(QString title, QString body, QString cancelLabel, QString confirmLabel) = 0;
    // An error toast with message.
    virtual void showError(QString message) = 0;
    // An information toast with message.
    virtual void showInfo(QString message) = 0;
    // The report flow of the screen's content reporting (reportAppContent) for target, with
    // description in its dialog; true when the report was submitted.
    virtual QCoro::Task<bool> report(ContentReportTarget target, QString description) = 0;
};
