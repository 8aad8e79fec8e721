/*
 * Builds a dialog body with a bold heading, a wrapped text and two buttons, and answers by popping
 * a bool from the navigator. It keeps no state of its own: the caller gets the answer as the
 * popped value.
 */
#include "features/video/page/video_confirm_dialog.h"

#include "platform/navigation/app_navigator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

VideoConfirmDialog::VideoConfirmDialog(const QString &name,
                                       const QString &title,
                                       const QString &text,
                                       const QString &closeLabel,
                                       const QString &confirmLabel,
                                       QWidget *parent)
    : QWidget(parent)
{
    setObjectName(name);
    auto *layout = new QVBoxLayout(this);
    auto *heading = new QLabel(title, this);
    QFont font = heading->font();
    font.setBold(true);
    heading->setFont(font);
    auto *body = new QLabel(text, this);
    body->setWordWrap(true);
    auto *actions = new QHBoxLayout;
    auto *close = new QPushButton(closeLabel, this);
    // Both button names derive from the dialog's: "reset" would give "reset-close" and
    // "reset-confirm".
    close->setObjectName(name + u"-close"_s);
    close->setFlat(true);
    auto *confirm = new QPushButton(confirmLabel, this);
    confirm->setObjectName(name + u"-confirm"_s);
    confirm->setDefault(true);
    actions->addStretch();
    actions->addWidget(close);
    actions->addWidget(confirm);
    layout->addWidget(heading);
    layout->addWidget(body);
    layout->addLayout(actions);
    connect(close, &QPushButton::clicked, this, [this] {
        // The navigator is looked up at the click, not in the constructor, when the widget may not
        // be in its final place yet. Without a navigator the click does nothing.
        if (AppNavigator *navigator = AppNavigator::of(this))
            navigator->pop(QVariant(false));
    });
    connect(confirm, &QPushButton::clicked, this, [this] {
        if (AppNavigator *navigator = AppNavigator::of(this))
            navigator->pop(QVariant(true));
    });
}
