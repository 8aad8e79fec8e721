/*
 * Builds the two buttons and their row without a parent; they get an owner once the dialog
 * installs the row in its layout.
 */
#include "platform/desktop/dialog_actions.h"

#include "core/theme/vantle_tokens.h"

#include <QHBoxLayout>
#include <QPushButton>

using namespace Qt::StringLiterals;

DialogActions
DialogActions::make(const QString &dismissName, const QString &confirmName, QSize minimum)
{
    DialogActions actions;
    actions.row = new QHBoxLayout;
    actions.row->setSpacing(VantleToken::kPaddingS);
    actions.row->addStretch();
    actions.dismiss = new QPushButton;
    actions.dismiss->setObjectName(dismissName);
    actions.dismiss->setProperty("variant", u"text"_s);
    actions.confirm = new QPushButton;
    actions.confirm->setObjectName(confirmName);
    for (QPushButton *button : {actions.dismiss, actions.confirm}) {
        // A default QSize is -1 by -1 and so not valid; the buttons then keep their own minimum
        // size.
        if (minimum.isValid())
            button->setMinimumSize(minimum);
        actions.row->addWidget(button);
    }
    return actions;
}
