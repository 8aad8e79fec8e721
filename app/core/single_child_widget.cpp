/*
 * Holds a single child in a layout without margins or spacing and deletes the old child when a new
 * one is set.
 */
#include "core/single_child_widget.h"

#include <QVBoxLayout>

SingleChildWidget::SingleChildWidget(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
}

void SingleChildWidget::setChild(QWidget *child)
{
    // Setting the same child again must not delete it below and then add the dangling pointer.
    if (child == m_child)
        return;
    delete m_child;
    m_child = child;
    if (child)
        layout()->addWidget(child);
}
