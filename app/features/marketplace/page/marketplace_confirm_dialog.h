#pragma once

#include <QCoroTask>
#include <QString>
#include <QWidget>

// A marketplace question: "Later" closes it with false, the filled button with true; a click
// beside it gives no answer, which the flows read as false.
class MarketplaceConfirmDialog : public QWidget
{
    Q_OBJECT

public:
    struct Texts
    {
        QString title;
        QString message;
        QString confirm;
        // The confirm button in the theme's error colour.
        bool destructive = false;
    };

    MarketplaceConfirmDialog(const Texts &texts, QWidget *parent);

    static QCoro::Task<bool> ask(QWidget *context, Texts texts);
};
