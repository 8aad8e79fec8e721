#pragma once

#include <QCoroTask>
#include <QString>

#include <exception>
#include <functional>

// The question a tool page's state asks before a step the user has to agree to.
struct TavviToolConfirmation
{
    QString title;
    QString text;
    QString cancel;
    QString confirm;
};
// Opens the dialog and answers true for the confirming action only.
using TavviToolConfirmOpener = std::function<QCoro::Task<bool>(TavviToolConfirmation)>;

// A failure as a tool page shows it: the message of a request or format failure, else the
// failure's own text.
QString tavviToolFailureText(const std::exception_ptr &failure);
