#pragma once

#include "core/reporting/content_report_target.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

// The report flow of every reportable item: asks for a reason in the report dialog, posts the
// report with one report id (kept when the user tries again) and, once accepted for the
// account that started it, hides the item's visibility keys. Shows the success toast, or the
// error toast when no report service is in scope. True when a report was submitted.
struct ContentReportFlow
{
    std::function<ContentReportTarget()> targetBuilder;
    // The dialog's description; the standard one when none.
    std::optional<QString> description;
    // Called once the target is taken, before the dialog opens.
    std::function<void()> onStarted;
    // Called after the keys were hidden.
    std::function<void()> onReported;
};

QCoro::Task<bool> runContentReportFlow(QWidget *context, ContentReportFlow flow);

// The flow for a target a screen already has.
QCoro::Task<bool> reportAppContent(QWidget *context,
                                   ContentReportTarget target,
                                   std::optional<QString> description = std::nullopt);
