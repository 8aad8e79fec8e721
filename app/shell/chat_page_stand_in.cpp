/*
 * Paints a centred greeting in the current theme and language, and carries a conversation key that
 * has no effect on the drawing.
 */
#include "shell/chat_page_stand_in.h"

#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"

#include <QPainter>

ChatPageStandIn::ChatPageStandIn(QString key, QWidget *parent)
    : QWidget(parent), m_key(std::move(key))
{
    setObjectName(QStringLiteral("chat-page"));
    setAttribute(Qt::WA_TranslucentBackground);
}

void ChatPageStandIn::paintEvent(QPaintEvent *)
{
    // Theme and text are looked up at each paint, not stored in the widget.
    const VantleAppTheme &theme = ThemeScope::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(theme.textTheme.headlineSmall.font());
    painter.setPen(theme.scheme.onSurface);
    painter.drawText(rect(), Qt::AlignCenter, strings(this).chatEmptyGreeting());
}
