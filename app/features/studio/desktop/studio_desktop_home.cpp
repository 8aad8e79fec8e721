/*
 * Builds a scrolling page once, then refits it to the viewport on each resize. The constructor
 * puts a width-limited column in an outer layout and stacks the supplied widgets in it, skipping
 * null ones. fit() holds the one wide-or-narrow decision, from which margins, column width and
 * card direction follow, so it runs only after those layouts exist.
 */
#include "features/studio/desktop/studio_desktop_home.h"

#include "features/studio/desktop/studio_desktop_featured.h"
#include "features/studio/desktop/studio_desktop_mode_card.h"

#include <QBoxLayout>
#include <QResizeEvent>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

StudioDesktopHome::StudioDesktopHome(Parts parts, QWidget *parent)
    : QScrollArea(parent), m_parts(parts)
{
    setObjectName(u"studio-desktop-home"_s);
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_content = new QWidget;
    m_content->setObjectName(u"studio-desktop-home-content"_s);
    m_outer = new QVBoxLayout(m_content);
    m_outer->setSpacing(0);
    m_column = new QWidget(m_content);
    m_column->setMaximumWidth(kMaxColumnWidth);
    m_outer->addWidget(m_column, 0, Qt::AlignHCenter | Qt::AlignTop);
    m_outer->addStretch(1);

    auto *column = new QVBoxLayout(m_column);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The gap is added together with the widget, so an absent part leaves no empty band.
    if (parts.featured) {
        column->addWidget(parts.featured);
        column->addSpacing(24);
    }
    if (parts.error) {
        column->addWidget(parts.error);
        column->addSpacing(16);
    }
    m_cards = new QBoxLayout(QBoxLayout::TopToBottom);
    m_cards->setSpacing(16);
    for (StudioDesktopModeCard *card : {parts.storyCard, parts.canvasCard}) {
        if (card)
            m_cards->addWidget(card, 1);
    }
    column->addLayout(m_cards);
    column->addSpacing(32);
    if (parts.recent)
        column->addWidget(parts.recent);
    setWidget(m_content);
    // setWidget() turns the fill on; the page's own surface shows through instead.
    m_content->setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    fit();
}

int StudioDesktopHome::padding() const
{
    return m_wide ? 32 : 16;
}

int StudioDesktopHome::availableWidth() const
{
    return viewport()->width();
}

void StudioDesktopHome::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    fit();
}

void StudioDesktopHome::fit()
{
    const int width = availableWidth();
    m_wide = width >= kWideWidth;
    // padding() reads m_wide, so m_wide has to be set first.
    const int pad = padding();
    m_outer->setContentsMargins(pad, pad, pad, pad);
    // A viewport of 1000 gives 1000 - 64 = 936, one of 1600 gives 1536 held to 1480. The lower
    // bound keeps a viewport narrower than its two margins from asking for a negative width.
    m_column->setFixedWidth(std::clamp(width - 2 * pad, 0, int(kMaxColumnWidth)));
    m_cards->setDirection(m_wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
}
