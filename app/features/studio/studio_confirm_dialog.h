#pragma once

#include <QCoroTask>
#include <QString>
#include <QWidget>

// A deletion question: title, message, "Cancel" and "Delete" (disabled when deleting is not
// allowed). "Delete" closes it with true.
class StudioConfirmDialog : public QWidget
{
    Q_OBJECT

public:
    StudioConfirmDialog(QWidget *context,
                        const QString &title,
                        const QString &message,
                        bool confirmEnabled,
                        QWidget *parent = nullptr);

    static QCoro::Task<bool>
    ask(QWidget *context, QString title, QString message, bool confirmEnabled);
};
