#pragma once

#include "core/json.h"

#include <QWidget>

class QLabel;

// What is shared with whom for the AI features: the introduction, one entry per recipient of
// the consent state, and what "Allow sharing" and "Not now" mean.
class AiSharingDisclosure : public QWidget
{
    Q_OBJECT

public:
    explicit AiSharingDisclosure(Json state, QWidget *parent = nullptr);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void refresh();

    QLabel *m_intro = nullptr;
    QLabel *m_closing = nullptr;
    bool m_connected = false;
};
