/*
 * Gives marketplace dialogs a common frame: width limits, margins, a wrapped title and buttons of
 * one height. A caller first gets the column, then adds its own content below the title.
 */
#include "features/marketplace/page/marketplace_dialog_frame.h"

#include "core/theme/theme_scope.h"
#include "core/theme/vantle_tokens.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace VantleToken;

// Installs the layout on the dialog, so the dialog must not have one yet. The theme is read from
// scopes, which lets a caller pass its parent instead of the dialog under construction.
QVBoxLayout *MarketplaceDialogFrame::column(QWidget *dialog,
                                            const QWidget *scopes,
                                            const QString &title,
                                            const QString &titleName,
                                            int maxWidth)
{
    dialog->setMinimumWidth(kMinWidth);
    dialog->setMaximumWidth(maxWidth);
    auto *outer = new QVBoxLayout(dialog);
    outer->setContentsMargins(kPaddingXl, kPaddingXl, kPaddingXl, kPaddingL);
    outer->setSpacing(kPaddingM);
    auto *heading = new QLabel(title);
    heading->setObjectName(titleName);
    heading->setFont(ThemeScope::of(scopes).textTheme.headlineSmall.font());
    heading->setTextFormat(Qt::PlainText);
    heading->setWordWrap(true);
    outer->addWidget(heading);
    return outer;
}

// The button has no parent until the caller adds it to a layout that belongs to a widget.
QPushButton *MarketplaceDialogFrame::button(const QString &label, const QString &name, bool text)
{
    auto *made = new QPushButton(label);
    made->setObjectName(name);
    if (text)
        made->setProperty("variant", u"text"_s);
    made->setMinimumHeight(kControlHeight);
    return made;
}
