#include "features/developer/support/support_body.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

SupportBody::SupportBody(QWidget *parent) : QScrollArea(parent)
{
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    auto *content = new QWidget;
    auto *row = new QHBoxLayout(content);
    row->setContentsMargins(24, 24, 24, 24);
    auto *column = new QWidget;
    column->setMaximumWidth(kMaxWidth);
    column->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_column = new QVBoxLayout(column);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(kGap);
    // The column takes the width up to its maximum; what is left goes to both sides alike.
    row->addStretch(1);
    row->addWidget(column, 1000);
    row->addStretch(1);
    setWidget(content);
    // After setWidget, which turns it on: the page frame paints the surface.
    content->setAutoFillBackground(false);
}

void SupportBody::setChildren(const QList<QWidget *> &children)
{
    while (QLayoutItem *item = m_column->takeAt(0)) {
        // Later: a button of the old children may be the one whose click rebuilt them.
        if (QWidget *old = item->widget()) {
            old->hide();
            old->deleteLater();
        }
        delete item;
    }
    for (QWidget *child : children)
        m_column->addWidget(child);
    m_column->addStretch(1);
}
