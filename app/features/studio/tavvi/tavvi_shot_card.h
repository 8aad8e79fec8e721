#pragma once

#include "platform/controls/outlined_card.h"

class TavviWorkspacePageState;

// The card of one shot of the storyboard and video stages: the hidden notice alone for a
// reported shot; else the shown media with its status lines and take pickers, the editable
// fields and the row of actions. The video stage neither orders nor deletes shots.
class TavviShotCard : public OutlinedCard
{
    Q_OBJECT

public:
    TavviShotCard(TavviWorkspacePageState &state, int index, bool videoStage, QWidget *context);

private:
    void addMedia(const QString &id);
    void addFields(const QString &id);
    void addActions(const QString &id);

    TavviWorkspacePageState &m_state;
    // Where the texts and the theme come from; the card is placed later.
    QWidget *m_context = nullptr;
    int m_index = 0;
    bool m_videoStage = false;
};
