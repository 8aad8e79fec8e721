#include "features/studio/tavvi/tavvi_workspace_page.h"

#include "features/studio/tavvi/tavvi_workspace_page_parts.h"

#include "core/theme/theme_scope.h"
#include "platform/controls/outlined_card.h"

// The cards of the storyboard and video stage.
QWidget *TavviWorkspacePage::shotStageCard(int index, const QString &key, const QString &label)
{
    Q_UNUSED(index);
    return tavviSectionCard(key, label, ThemeScope::of(this));
}
