#pragma once

#include "core/json.h"
#include "platform/scope_follower.h"

#include <QWidget>

class QLabel;

// A recipient disclosure document: one entry per object of its "recipients", then its
// closing text of the user's choices in the user's language.
class SharingRecipientDisclosure : public QWidget
{
    Q_OBJECT

public:
    explicit SharingRecipientDisclosure(Json disclosure, QWidget *parent = nullptr);

private:
    void refresh();

    Json m_disclosure;
    QLabel *m_choices = nullptr;
    ScopeFollower m_scopes{this, ScopeFollower::texts([this] { refresh(); })};
};
