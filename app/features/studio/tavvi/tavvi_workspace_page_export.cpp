#include "features/studio/tavvi/tavvi_workspace_page.h"

#include "features/studio/tavvi/tavvi_workspace_page_parts.h"

#include "core/theme/theme_scope.h"
#include "platform/controls/outlined_card.h"

// The cards of the export stage.
QWidget *TavviWorkspacePage::exportStageCard(int index, const QString &key, const QString &label)
{
    Q_UNUSED(index);
    return tavviSectionCard(key, label, ThemeScope::of(this));
}
