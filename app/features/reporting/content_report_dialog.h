#pragma once

#include "features/reporting/content_report_flow.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

class QWidget;

// The reasons a user can give, in the order shown.
QStringList contentReportReasonCodes();

// Asks why a piece of content is reported, with optional details of at most 1,000
// characters, and runs submit while the dialog stays open. True only after submit succeeded;
// false when the user cancelled or dismissed it. A failed submit keeps the dialog open with
// its error line so the user can try again.
QCoro::Task<bool> showContentReportDialog(QWidget *context,
                                          QString description,
                                          ContentReportSubmit submit,
                                          QString title);
