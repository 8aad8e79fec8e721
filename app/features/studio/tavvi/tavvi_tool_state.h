#pragma once

#include <QCoroTask>
#include <QString>

#include <exception>
#include <functional>

class Preferences;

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

// Stores text under key. When the file cannot be written, what it still holds goes back in
// its place, so that a later read does not take the unwritten text as stored; false then.
bool tavviToolStore(Preferences &preferences, const QString &key, const QString &text);
