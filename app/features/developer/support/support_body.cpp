/*
 * Lays out the scrolling column of the support pages, with helpers for a thin progress bar and for
 * emptying a layout. A page changes its content by handing a new list to setChildren(), which
 * clears the column through clearLayout() and fills it again.
 */
#include "features/developer/support/support_body.h"

#include <QHBoxLayout>
#include <QProgressBar>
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
    // With 1448 pixels, 1400 remain inside the margins; the column stops at 980 and each side gets
    // 210.
    row->addWidget(column, 1000);
    row->addStretch(1);
    setWidget(content);
    // After setWidget, which turns it on: the page frame paints the surface.
    content->setAutoFillBackground(false);
}

QProgressBar *SupportBody::linearProgress(const QString &objectName)
{
    auto *bar = new QProgressBar;
    bar->setObjectName(objectName);
    // A range of 0 to 0 puts the bar into its busy state, without a percentage.
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setMaximumHeight(4);
    return bar;
}

void SupportBody::clearLayout(QLayout *layout)
{
    while (QLayoutItem *item = layout->takeAt(0)) {
        // A stretch has no widget; takeAt() hands over the item itself, so that is deleted in
        // either case.
        if (QWidget *old = item->widget()) {
            old->hide();
            old->deleteLater();
        }
        delete item;
    }
}

void SupportBody::setChildren(const QList<QWidget *> &children)
{
    clearLayout(m_column);
    for (QWidget *child : children)
        m_column->addWidget(child);
    // Keeps short content at the top; clearLayout() removes this stretch too, so each call adds it
    // anew.
    m_column->addStretch(1);
}
