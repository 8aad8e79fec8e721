#pragma once

#include <QCoroTask>
#include <QString>
#include <QWidget>

// A question with a cancel and a confirm button; confirm closes it with true.
class ImageConfirmDialog : public QWidget
{
    Q_OBJECT

public:
    struct Texts
    {
        QString title;
        QString message;
        QString cancel;
        QString confirm;
    };

    explicit ImageConfirmDialog(const Texts &texts, QWidget *parent = nullptr);

    // Opens it over context's window: true only when confirmed.
    static QCoro::Task<bool> ask(QWidget *context, Texts texts);
};
