#pragma once

#include "core/json.h"

#include "platform/desktop/modal_select_field.h"

class TavviWorkspacePageState;

// The select of a shot's takes of one kind ("image" or "video"): numbered from the newest
// down in job order, valued with the current result; a choice makes the take current.
class TavviTakePicker : public ModalSelectField
{
    Q_OBJECT

public:
    TavviTakePicker(TavviWorkspacePageState &state,
                    const Json &shot,
                    const QString &kind,
                    QWidget *parent = nullptr);
};
