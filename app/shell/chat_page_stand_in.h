#pragma once

#include <QString>
#include <QWidget>

// The conversation area until the conversation screen exists: a quiet greeting, keyed like
// the chat page so the shell's choice of conversation shows.
class ChatPageStandIn : public QWidget
{
    Q_OBJECT

public:
    explicit ChatPageStandIn(QString key, QWidget *parent = nullptr);

    const QString &key() const { return m_key; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_key;
};
