/*
 * Fills itself with the page colour of the tech tokens and lets one child cover it. The colour is
 * looked up at each paint, so a repaint is enough to follow a theme change.
 */
#include "platform/controls/tech_background.h"

#include "core/theme/theme_scope.h"

#include <QPainter>
#include <QVBoxLayout>

TechBackground::TechBackground(QWidget *child, QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    setChild(child);
}

void TechBackground::setChild(QWidget *child)
{
    if (child == m_child)
        return;
    // Deletes at once, so the old child must not be on the call stack.
    delete m_child;
    m_child = child;
    if (child)
        layout()->addWidget(child);
}

void TechBackground::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), ThemeScope::techTokens(this).pageBackground());
}
