#pragma once

#include "core/json.h"
#include "platform/scope_follower.h"

#include <QWidget>

class QLabel;

// What is shared with whom for the AI features: the introduction, one entry per recipient of
// the consent state, and what "Allow sharing" and "Not now" mean.
class AiSharingDisclosure : public QWidget
{
    Q_OBJECT

public:
    explicit AiSharingDisclosure(Json state, QWidget *parent = nullptr);

private:
    void refresh();

    QLabel *m_intro = nullptr;
    QLabel *m_closing = nullptr;
    ScopeFollower m_scopes{this, ScopeFollower::texts([this] { refresh(); })};
};
