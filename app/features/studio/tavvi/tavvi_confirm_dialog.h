#pragma once

#include <QString>

class QWidget;

// The studio's question for showAppDialog<bool>: the heading, the scrollable body and two
// actions; confirmLabel pops true, cancelLabel false. Its fonts come from context's theme.
QWidget *tavviConfirmDialog(QWidget *context,
                            const QString &title,
                            const QString &body,
                            const QString &cancelLabel,
                            const QString &confirmLabel);
