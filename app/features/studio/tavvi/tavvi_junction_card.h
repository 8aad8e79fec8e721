#pragma once

#include "core/json.h"

#include "platform/controls/outlined_card.h"

class TavviWorkspacePageState;

// The card of one junction between two chosen shots of an export: its shots, the transition
// select (automatic or a mode), the reason or the override under it, and the duration select
// unless the junction cuts.
class TavviJunctionCard : public OutlinedCard
{
    Q_OBJECT

public:
    TavviJunctionCard(TavviWorkspacePageState &state, const Json &junction, QWidget *context);

    // "<position> · <name>" of a shot, "Shot" in place of a reported shot's name.
    static QString shotLabel(const TavviWorkspacePageState &state, qint64 id, QWidget *context);
};
