#include "platform/desktop/desktop_title_strip.h"

#include "platform/desktop/compact_back_button.h"

#include <QApplication>
#include <QMouseEvent>

DesktopTitleStrip::DesktopTitleStrip(QWidget *parent)
    : QWidget(parent), m_backButton(new CompactBackButton(this))
{
    setObjectName(QStringLiteral("desktop-title-strip"));
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(m_backButton, &QAbstractButton::clicked, this, &DesktopTitleStrip::backRequested);
}

void DesktopTitleStrip::addPageBar(QWidget *bar)
{
    bar->setParent(this);
    bar->setGeometry(pageBarGeometry());
}

QRect DesktopTitleStrip::pageBarGeometry() const
{
    return QRect(kLeadingInset, 0, qMax(0, width() - kLeadingInset - kTrailingInset), kHeight);
}

void DesktopTitleStrip::resizeEvent(QResizeEvent *)
{
    m_backButton->move(kLeadingInset, (height() - m_backButton->height()) / 2);
    for (QWidget *child : findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (child != m_backButton)
            child->setGeometry(pageBarGeometry());
    }
}

// A drag starts once the pointer moved past the platform's drag distance, like a pan.
void DesktopTitleStrip::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_pressPosition = event->position().toPoint();
    QWidget::mousePressEvent(event);
}

void DesktopTitleStrip::mouseMoveEvent(QMouseEvent *event)
{
    if (m_pressPosition && (event->position().toPoint() - *m_pressPosition).manhattanLength() >=
                               QApplication::startDragDistance()) {
        m_pressPosition.reset();
        Q_EMIT dragStarted();
    }
    QWidget::mouseMoveEvent(event);
}

void DesktopTitleStrip::mouseReleaseEvent(QMouseEvent *event)
{
    m_pressPosition.reset();
    QWidget::mouseReleaseEvent(event);
}
