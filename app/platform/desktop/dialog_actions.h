#pragma once

#include <QSize>
#include <QString>

class QHBoxLayout;
class QPushButton;

// The row under a dialog's content: a text button that dismisses the dialog and the one that
// confirms it, at the row's end. The dialog gives them their texts and actions.
struct DialogActions
{
    // minimum, when valid, is each button's least size.
    static DialogActions
    make(const QString &dismissName, const QString &confirmName, QSize minimum = {});

    QHBoxLayout *row = nullptr;
    QPushButton *dismiss = nullptr;
    QPushButton *confirm = nullptr;
};
