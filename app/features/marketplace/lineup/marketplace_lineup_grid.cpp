/*
 * Lays out a changing set of card widgets in equal cells and answers height-for-width questions
 * about them. A change of cards, a layout request or a card shown or hidden ends in invalidate(),
 * which drops the cached measurement, tells the parent layout and places the cards again; a resize
 * only places them. Measuring and placing derive columns and cell width from the same formula, so
 * the two must be changed together.
 */
#include "features/marketplace/lineup/marketplace_lineup_grid.h"

#include <QEvent>

#include <algorithm>
#include <cmath>

namespace {

constexpr qreal kGutter = 1.0;
constexpr char kShelfProperty[] = "marketplaceLineupShelf";

struct Columns
{
    int count;
    qreal minimumWidth;
};

// Ordered from widest to narrowest, as columnsFor() takes the first match: 900 gives 3 columns,
// 576 gives 2, 575 falls through to 1.
constexpr Columns kBreakpoints[] = {{4, 1056}, {3, 832}, {2, 576}};

int cardHeight(QWidget *card, int width)
{
    if (card->hasHeightForWidth())
        return std::max(card->heightForWidth(width), card->minimumHeight());
    return std::max(card->sizeHint().height(), card->minimumHeight());
}

} // namespace

MarketplaceLineupGrid::MarketplaceLineupGrid(QWidget *parent) : QWidget(parent)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void MarketplaceLineupGrid::setShelf(QWidget *card, QWidget *shelf)
{
    // Held as a QPointer, so a shelf destroyed in the meantime reads as null and setCards()
    // deletes the card instead.
    card->setProperty(kShelfProperty, QVariant::fromValue(QPointer<QWidget>(shelf)));
}

void MarketplaceLineupGrid::setCards(const QList<QWidget *> &cards)
{
    for (const QPointer<QWidget> &card : std::as_const(m_cards)) {
        if (card == nullptr || cards.contains(card.data()))
            continue;
        // Comes before hide(), whose HideToParent would otherwise reach eventFilter() and lay out
        // the old list halfway through the change.
        card->removeEventFilter(this);
        const auto shelf = card->property(kShelfProperty).value<QPointer<QWidget>>();
        if (shelf) {
            card->hide();
            card->setParent(shelf);
        } else {
            card->deleteLater();
        }
    }
    m_cards.clear();
    for (QWidget *card : cards) {
        // Only a card that moves here: setParent hides a widget, and would cancel a press
        // under way on a card that stays.
        if (card->parentWidget() != this)
            card->setParent(this);
        card->installEventFilter(this);
        card->show();
        m_cards.append(card);
    }
    // Needed after the loop even though show() may already have caused a layout: that one saw only
    // the cards appended so far.
    invalidate();
}

QList<QWidget *> MarketplaceLineupGrid::cards() const
{
    QList<QWidget *> cards;
    for (const QPointer<QWidget> &card : m_cards) {
        if (card != nullptr)
            cards.append(card.data());
    }
    return cards;
}

int MarketplaceLineupGrid::columnsFor(qreal width)
{
    for (const Columns &columns : kBreakpoints) {
        if (width >= columns.minimumWidth)
            return columns.count;
    }
    return 1;
}

const MarketplaceLineupGrid::Measure &MarketplaceLineupGrid::measure(int width) const
{
    // An emptied cache has width -1, which matches no real width, as callers turn away widths of 0
    // and less. The returned reference is to the cache itself, so measuring another width
    // overwrites it.
    if (m_measure.width == width)
        return m_measure;
    const QList<QWidget *> shown = cards();
    const int columns = columnsFor(width);
    const qreal cell = (width - (columns - 1) * kGutter) / columns;
    Measure measured;
    measured.width = width;
    for (int i = 0; i < shown.size(); ++i) {
        const qreal x = (i % columns) * (cell + kGutter);
        // The width comes from rounded edges, not from a rounded cell. At 1000 pixels in 3 columns
        // a cell is 332.67 wide, and the cards become 333, 332 and 333.
        const int cardWidth = int(std::round(x + cell) - std::round(x));
        const int height = cardHeight(shown.at(i), cardWidth);
        measured.heights.append(height);
        measured.tallest = std::max(measured.tallest, height);
    }
    m_measure = std::move(measured);
    return m_measure;
}

bool MarketplaceLineupGrid::hasHeightForWidth() const
{
    return true;
}

int MarketplaceLineupGrid::heightForWidth(int width) const
{
    const int count = int(cards().size());
    if (count == 0 || width <= 0)
        return 0;
    // Rounds up: 7 cards in 3 columns make (7 + 2) / 3 = 3 rows. With a tallest card of 200 the
    // height is 3 * 201 - 1 = 602, as no gutter follows the last row.
    const int rows = (count + columnsFor(width) - 1) / columnsFor(width);
    return rows * (measure(width).tallest + 1) - 1;
}

QSize MarketplaceLineupGrid::sizeHint() const
{
    const int width = std::max(this->width(), 320);
    return {width, heightForWidth(width)};
}

QSize MarketplaceLineupGrid::minimumSizeHint() const
{
    return {0, 0};
}

void MarketplaceLineupGrid::invalidate()
{
    // The cache must go first, since both calls below lead to measuring. The cards are placed here
    // as well because the grid's own size may stay the same, and then no resize event comes.
    m_measure = {};
    updateGeometry();
    layoutCards();
}

bool MarketplaceLineupGrid::event(QEvent *event)
{
    if (event->type() == QEvent::LayoutRequest) {
        invalidate();
        return true;
    }
    if (event->type() == QEvent::LayoutDirectionChange)
        layoutCards();
    return QWidget::event(event);
}

bool MarketplaceLineupGrid::eventFilter(QObject *watched, QEvent *event)
{
    // A card whose content changed asks its parent for a new layout through LayoutRequest,
    // which reaches event() above; showing or hiding a card changes the cells too.
    if ((event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent) &&
        watched->isWidgetType())
        invalidate();
    return QWidget::eventFilter(watched, event);
}

void MarketplaceLineupGrid::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutCards();
}

// Cell i: column i mod n, row i div n, at column * (c + 1), row * (H + 1); mirrored to
// W - x - c right to left. c = (W - (n - 1)) / n; the 1-pixel gutters stay unpainted.
void MarketplaceLineupGrid::layoutCards()
{
    const QList<QWidget *> shown = cards();
    const int width = this->width();
    m_cells.clear();
    if (shown.isEmpty() || width <= 0) {
        m_rowHeight = 0;
        return;
    }
    const int columns = columnsFor(width);
    const qreal cell = (width - (columns - 1) * kGutter) / columns;
    const Measure &measured = measure(width);
    m_rowHeight = measured.tallest;
    const bool mirrored = layoutDirection() == Qt::RightToLeft;
    for (int i = 0; i < shown.size(); ++i) {
        const qreal column = i % columns;
        const qreal row = i / columns;
        qreal x = column * (cell + kGutter);
        // Only x is mirrored, so card 0 stays first in m_cells but sits at the right edge: at
        // width 1000 its cell starts at 667.33 instead of 0.
        if (mirrored)
            x = width - x - cell;
        const qreal y = row * (m_rowHeight + kGutter);
        const QRectF rect(x, y, cell, m_rowHeight);
        m_cells.append(rect);
        const int left = int(std::round(rect.left()));
        const int right = int(std::round(rect.right()));
        shown.at(i)->setGeometry(left, int(y), right - left, measured.tallest);
    }
}
