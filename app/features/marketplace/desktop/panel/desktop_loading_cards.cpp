/*
 * Shows pulsing placeholder cards while the desktop apps load. The cards sit in a lineup grid, the
 * grid in a pulse, and the pulse fills this widget. Each resize picks a card count for the new
 * width, and fill() rebuilds the cards only when that count changes. The height comes from the
 * grid, so it follows the same layout as the cards.
 */
#include "features/marketplace/desktop/panel/desktop_loading_cards.h"

#include "features/marketplace/desktop/panel/desktop_skeleton_block.h"
#include "features/marketplace/desktop/panel/desktop_skeleton_pulse.h"
#include "features/marketplace/lineup/marketplace_lineup_grid.h"
#include "features/marketplace/texts/marketplace_texts.h"

#include "core/theme/vantle_tokens.h"
#include "platform/controls/outlined_card.h"

#include <QHBoxLayout>
#include <QResizeEvent>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace VantleToken;

namespace {

QWidget *placeholderCard()
{
    auto *card = new OutlinedCard(u"desktop-loading-card"_s, kPaddingL, kPaddingL);
    auto *row = new QHBoxLayout;
    row->setSpacing(kPaddingM);
    row->addWidget(new DesktopSkeletonBlock(40, 40), 0, Qt::AlignTop);
    auto *lines = new QVBoxLayout;
    lines->setSpacing(kPaddingS);
    lines->addWidget(new DesktopSkeletonBlock(140, 16));
    lines->addWidget(new DesktopSkeletonBlock(88, 12));
    row->addLayout(lines, 1);
    card->column()->addLayout(row);
    auto *text = new QVBoxLayout;
    text->setSpacing(kPaddingS);
    text->addWidget(new DesktopSkeletonBlock(-1, 12));
    text->addWidget(new DesktopSkeletonBlock(176, 12));
    card->column()->addLayout(text);
    card->column()->addWidget(new DesktopSkeletonBlock(112, 36));
    card->column()->addStretch(1);
    return card;
}

} // namespace

DesktopLoadingCards::DesktopLoadingCards(QWidget *parent) : QWidget(parent)
{
    setObjectName(u"desktop-loading-cards"_s);
    // Created before the pulse, which takes the grid as its content.
    m_grid = new MarketplaceLineupGrid;
    m_pulse = new DesktopSkeletonPulse(MarketplaceTexts::forLocale().desktopLoadingApps(), m_grid);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pulse);
    // No layout has run yet, so this is Qt's default width, below 832, and gives two cards; the
    // first real resize corrects it.
    fill(cardCountFor(width()));
}

DesktopLoadingCards::~DesktopLoadingCards() = default;

// Each limit belongs to the larger count: 1056 gives 4, 1055 gives 3, 832 gives 3 and 831 gives 2.
int DesktopLoadingCards::cardCountFor(int width)
{
    if (width >= 1056)
        return 4;
    if (width >= 832)
        return 3;
    return 2;
}

// Makes a surrounding layout ask heightForWidth() instead of relying on the size hint alone.
bool DesktopLoadingCards::hasHeightForWidth() const
{
    return true;
}

int DesktopLoadingCards::heightForWidth(int width) const
{
    return m_grid->heightForWidth(width);
}

void DesktopLoadingCards::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fill(cardCountFor(event->size().width()));
}

void DesktopLoadingCards::fill(int count)
{
    // Without this, dragging the window edge would rebuild the cards at each step. It also ends
    // the cycle when updateGeometry() leads to another resize with the same count.
    if (count == m_count)
        return;
    m_count = count;
    QList<QWidget *> cards;
    for (int i = 0; i < count; ++i)
        cards.append(placeholderCard());
    m_grid->setCards(cards);
    // Tells the parent layout to ask for the height again, since another number of cards can need
    // a different one.
    updateGeometry();
}
