#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QPushButton;

// A dialog with a title, a text and two actions; it pops 0 for the first action and 1 for
// the second (the login prompt: Register, Login; the billing prompt: Later, Open billing).
class ChatPromptDialog : public QWidget
{
    Q_OBJECT

public:
    ChatPromptDialog(QString name,
                     QString title,
                     QString text,
                     QString firstAction,
                     QString secondAction,
                     QWidget *parent = nullptr);

private:
    QLabel *m_title = nullptr;
    QLabel *m_text = nullptr;
    QPushButton *m_first = nullptr;
    QPushButton *m_second = nullptr;
};
