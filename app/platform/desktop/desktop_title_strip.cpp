/*
 * Arranges the bars of several pages in one strip and turns mouse movement into a drag signal.
 * Bars are kept with the page they belong to, and each layout pass drops dead entries, orders the
 * visible ones and divides the room between them. Here only adding a bar or resizing the strip
 * starts a pass, so after a page moves or a bar is shown or hidden, layoutPageBars has to be
 * called. Moving the window and going back are left to the receivers of the signals.
 */
#include "platform/desktop/desktop_title_strip.h"

#include "platform/desktop/compact_back_button.h"

#include <QApplication>
#include <QMouseEvent>

#include <algorithm>

DesktopTitleStrip::DesktopTitleStrip(QWidget *parent)
    : QWidget(parent), m_backButton(new CompactBackButton(this))
{
    setObjectName(QStringLiteral("desktop-title-strip"));
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(m_backButton, &QAbstractButton::clicked, this, &DesktopTitleStrip::backRequested);
}

void DesktopTitleStrip::addPageBar(QWidget *bar, const QWidget *owner)
{
    bar->setParent(this);
    m_pageBars.append({bar, owner});
    layoutPageBars();
}

void DesktopTitleStrip::layoutPageBars()
{
    // Either pointer turns null when its widget is destroyed, so pruning first lets the code below
    // dereference both.
    m_pageBars.removeIf([](const PageBar &entry) { return !entry.bar || !entry.owner; });
    QList<PageBar> shown;
    for (const PageBar &entry : std::as_const(m_pageBars)) {
        // A hidden bar keeps its entry but takes no room, and returns in a later pass once shown.
        if (!entry.bar->isHidden())
            shown.append(entry);
    }
    // A page holding another comes first; pages side by side go from left to right.
    const auto ownerLeft = [this](const PageBar &entry) {
        // Going through global coordinates works even though the page is not a child of the strip.
        return entry.owner->mapToGlobal(QPoint(0, 0)).x() - mapToGlobal(QPoint(0, 0)).x();
    };
    std::stable_sort(shown.begin(), shown.end(), [&](const PageBar &a, const PageBar &b) {
        if (a.owner->isAncestorOf(b.owner))
            return true;
        if (b.owner->isAncestorOf(a.owner))
            return false;
        return ownerLeft(a) < ownerLeft(b);
    });
    const QRect room = pageBarGeometry();
    QList<int> lefts;
    for (const PageBar &entry : std::as_const(shown)) {
        // In a strip 1000 wide the room runs from 100 to 992. Pages at 0 and 150 give lefts of 100
        // and max(150, 220) = 220, so the bars are 120 and 772 wide.
        const int floor = lefts.isEmpty() ? room.left() : lefts.last() + kMinimumBarWidth;
        // Capping at the room's end leaves surplus bars with zero width instead of running past
        // the trailing inset.
        lefts.append(qMin(qMax(ownerLeft(entry), floor), room.right() + 1));
    }
    for (qsizetype i = 0; i < shown.size(); ++i) {
        const int right = i + 1 < shown.size() ? lefts.at(i + 1) : room.right() + 1;
        shown.at(i).bar->setGeometry(
            QRect(lefts.at(i), room.top(), qMax(0, right - lefts.at(i)), room.height()));
    }
}

QRect DesktopTitleStrip::pageBarGeometry() const
{
    return QRect(kLeadingInset, 0, qMax(0, width() - kLeadingInset - kTrailingInset), kHeight);
}

void DesktopTitleStrip::resizeEvent(QResizeEvent *)
{
    m_backButton->move(kLeadingInset, (height() - m_backButton->height()) / 2);
    layoutPageBars();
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
        // Forgetting the press position limits the signal to one per press; the next drag needs a
        // new left press.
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
