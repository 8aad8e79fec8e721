/*
 * Builds a question widget without a parent and returns it, so the caller has to place it and take
 * ownership. Either button answers by popping a bool, wrapped in a QVariant, from the navigator
 * found above the dialog; where no navigator is found, a click does nothing.
 */
#include "features/studio/tavvi/tavvi_confirm_dialog.h"

#include "features/studio/tavvi/tavvi_workspace_ui.h"

#include "core/theme/theme_scope.h"
#include "core/theme/vantle_app_theme.h"
#include "platform/navigation/app_navigator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

QWidget *tavviConfirmDialog(QWidget *context,
                            const QString &title,
                            const QString &body,
                            const QString &cancelLabel,
                            const QString &confirmLabel)
{
    auto *dialog = new QWidget;
    dialog->setObjectName(u"tavvi-confirm-dialog"_s);
    auto *heading = new QLabel(title, dialog);
    heading->setTextFormat(Qt::PlainText);
    heading->setWordWrap(true);
    heading->setFont(ThemeScope::of(context).textTheme.titleLarge.font());
    // No parent is needed here: setWidget below hands the label to the scroll area, which then
    // owns it.
    auto *text = new QLabel(body);
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    auto *scroll = new QScrollArea(dialog);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(text);
    // The dialog's own surface shows through, in either theme.
    scroll->viewport()->setAutoFillBackground(false);
    // QScrollArea::setWidget turns this property on for its widget, so the line has to come after
    // that call.
    text->setAutoFillBackground(false);
    auto *cancel = new QPushButton(cancelLabel, dialog);
    cancel->setObjectName(u"tavvi-confirm-cancel"_s);
    cancel->setProperty("variant", u"text"_s);
    auto *accept = new QPushButton(confirmLabel, dialog);
    accept->setObjectName(u"tavvi-confirm-accept"_s);
    // The navigator is looked up at the click, because the dialog has no parent yet while it is
    // being built.
    const auto answer = [dialog](bool value) {
        if (AppNavigator *navigator = AppNavigator::of(dialog))
            navigator->pop(QVariant(value));
    };
    QObject::connect(cancel, &QPushButton::clicked, dialog, [answer] { answer(false); });
    QObject::connect(accept, &QPushButton::clicked, dialog, [answer] { answer(true); });
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(accept);
    auto *column = new QVBoxLayout(dialog);
    column->setContentsMargins(24, 24, 24, 20);
    column->setSpacing(14);
    column->addWidget(heading);
    // The stretch gives spare height to the body, so a long text scrolls between the heading and
    // the buttons.
    column->addWidget(scroll, 1);
    column->addLayout(buttons);
    dialog->setMinimumWidth(TavviWorkspaceUi::kConfirmMinWidth);
    dialog->setMaximumWidth(TavviWorkspaceUi::kConfirmMaxWidth);
    return dialog;
}
