#pragma once

#include <QCoroTask>
#include <QString>

class QFrame;
class QLabel;
class QPushButton;
class QToolButton;
class QWidget;

// The pieces the storage sheets share: the large title, the close button, the divider, and
// the opening at a share of the window's height within the modal's cap.
namespace StorageSheetParts {

QLabel *headline(const QString &text);
// Closes the sheet it sits in; "Close" as tooltip and accessible name.
QToolButton *closeButton(QWidget *sheet, const QString &objectName);
QFrame *divider();
// A section's heading inside a sheet.
QLabel *heading(const QString &text);
// The primary colours of the theme in scope around sheet, for the sheet's main actions.
void styleFilled(QPushButton *button, const QWidget *sheet);
// Opens sheet over context's window, preferredWidth wide (within the window) and heightShare
// of the window high (less the modal's close row) within AppModalSheet::kMaxHeight; completes
// when it closes.
QCoro::Task<> show(QWidget *context, QWidget *sheet, int preferredWidth, double heightShare);

} // namespace StorageSheetParts
