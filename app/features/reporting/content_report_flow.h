#pragma once

#include "core/reporting/content_report_target.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

class AppStrings;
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

// Sends a report's reason code and its details as typed while the dialog stays open; when it
// throws, the dialog keeps its error line so the user can try again.
using ContentReportSubmit = std::function<QCoro::Task<>(QString reasonCode, QString details)>;

// The report dialog of an area that sends its reports itself.
struct ContentReportQuestion
{
    QString title;
    QString description;
    ContentReportSubmit submit;
};

// Asks for a reason and optional details, running submit while the dialog stays open. True
// only after submit succeeded; false when the user cancelled or dismissed the dialog.
QCoro::Task<bool> askContentReport(QWidget *context, ContentReportQuestion question);

// The label of a reason code the dialog offers, in the language in scope at context; the
// code itself when it is none of them.
QString contentReportReasonLabel(const QWidget *context, const QString &code);
// The report action's name, for an item that draws its report button itself.
QString contentReportActionLabel(const QWidget *context);
// The notice of a report that went through.
QString contentReportSubmittedMessage(const AppStrings &strings);
