#pragma once

#include "core/json.h"

#include <QWidget>

class QLabel;

// A recipient disclosure document: one entry per object of its "recipients", then its
// closing text of the user's choices in the user's language.
class SharingRecipientDisclosure : public QWidget
{
    Q_OBJECT

public:
    explicit SharingRecipientDisclosure(Json disclosure, QWidget *parent = nullptr);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void refresh();

    Json m_disclosure;
    QLabel *m_choices = nullptr;
    bool m_connected = false;
};
