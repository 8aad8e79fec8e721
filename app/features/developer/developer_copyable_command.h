#pragma once

#include <QWidget>

class QLabel;
class QToolButton;

// A command to paste into a terminal: the text, selectable, and a copy button. In terminal
// form the text reads "$ " and the command; the clipboard always gets the command alone.
class DeveloperCopyableCommand : public QWidget
{
    Q_OBJECT

public:
    // scope is where the command will show, for its language and theme.
    DeveloperCopyableCommand(const QString &command,
                             bool terminal,
                             const QWidget *scope,
                             QWidget *parent = nullptr);

    const QString &command() const { return m_command; }
    QToolButton *copyButton() const { return m_copy; }

private:
    QString m_command;
    QLabel *m_text = nullptr;
    QToolButton *m_copy = nullptr;
};
