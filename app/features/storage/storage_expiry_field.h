#pragma once

#include <QDateTime>
#include <QWidget>

#include <functional>
#include <optional>

class QPushButton;
class QToolButton;

// An expiry of the sharing sheet: a wide outlined button with a calendar icon showing the
// local "YYYY-MM-DD HH:MM" or "No expiry", which picks; and, while there is one to clear, a
// button that clears it.
class StorageExpiryField : public QWidget
{
    Q_OBJECT

public:
    StorageExpiryField(const QString &objectName,
                       std::function<void()> onPick,
                       std::function<void()> onClear,
                       QWidget *parent = nullptr);

    // enabled false leaves the field without its actions, as while the sheet is busy.
    void setValue(const std::optional<QDateTime> &value, bool enabled);

    QPushButton *pickButton() const { return m_pick; }
    QToolButton *clearButton() const { return m_clear; }

private:
    QPushButton *m_pick = nullptr;
    QToolButton *m_clear = nullptr;
};
