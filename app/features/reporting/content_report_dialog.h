#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

// The reasons a user can give, in the order shown.
QStringList contentReportReasonCodes();
// The reason's label in the language of the table in scope at context.
QString contentReportReasonLabel(const QWidget *context, const QString &code);

// Asks why a piece of content is reported, with optional details of at most 1,000
// characters, and runs submit while the dialog stays open. True only after submit succeeded;
// false when the user cancelled or dismissed it. A failed submit keeps the dialog open with
// its error line so the user can try again. submit gets the reason code and the details as
// typed.
using ContentReportSubmit = std::function<QCoro::Task<>(QString reasonCode, QString details)>;
QCoro::Task<bool> showContentReportDialog(QWidget *context,
                                          QString description,
                                          ContentReportSubmit submit,
                                          QString title);
