/*
 * Builds an icon, a message and a button in a centred column, all in the constructor. Texts, icon
 * colour and font are read once, so a change of theme or language needs a new widget.
 */
#include "features/studio/studio_state_message.h"

#include "core/theme/theme_scope.h"
#include "platform/controls/lucide_glyphs.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

StudioStateMessage::StudioStateMessage(QString objectName,
                                       char32_t glyph,
                                       QString message,
                                       bool titleStyle,
                                       QString buttonLabel,
                                       std::function<void()> action,
                                       QWidget *parent)
    : QWidget(parent)
{
    setObjectName(objectName);
    auto *icon = new QLabel(this);
    auto *text = new QLabel(message, this);
    text->setObjectName(objectName + u"-message"_s);
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignHCenter);
    auto *button = new QPushButton(buttonLabel, this);
    button->setObjectName(objectName + u"-button"_s);
    connect(button, &QPushButton::clicked, this, [action = std::move(action)] {
        // Calling an empty std::function would throw, so a message without an action has a button
        // that does nothing.
        if (action)
            action();
    });
    // The parent's theme is used when there is one, and this widget's own scope otherwise.
    const VantleAppTheme &theme = ThemeScope::of(parent ? parent : this);
    icon->setPixmap(LucideGlyphs::icon(glyph, 40, theme.scheme.onSurfaceVariant).pixmap(40, 40));
    if (titleStyle)
        text->setFont(theme.textTheme.titleLarge.font());
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(14);
    // This stretch and the equal one at the end share the spare height, which centres the block.
    column->addStretch(1);
    column->addWidget(icon, 0, Qt::AlignHCenter);
    column->addWidget(text, 0, Qt::AlignHCenter);
    column->addWidget(button, 0, Qt::AlignHCenter);
    column->addStretch(1);
}
