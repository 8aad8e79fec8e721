/*
 * Keeps one connection to the nearest card above a piece and passes its look changes to a
 * callback. An event filter on the piece repeats the search when it is shown or reparented; moving
 * one of its ancestors is not seen by the filter, so that case waits for the next show or a direct
 * attach().
 */
#include "features/marketplace/lineup/marketplace_lineup_look_follower.h"

#include "features/marketplace/lineup/marketplace_lineup_card.h"

#include <QEvent>
#include <QWidget>

MarketplaceLineupLookFollower::MarketplaceLineupLookFollower(QWidget *piece,
                                                             std::function<void()> changed)
    : QObject(piece), m_piece(piece), m_changed(std::move(changed))
{
    piece->installEventFilter(this);
    attach();
}

MarketplaceLineupLookFollower::~MarketplaceLineupLookFollower()
{
    disconnect(m_connection);
}

MarketplaceLineupCard *MarketplaceLineupLookFollower::card() const
{
    return qobject_cast<MarketplaceLineupCard *>(m_card.data());
}

bool MarketplaceLineupLookFollower::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_piece &&
        (event->type() == QEvent::Show || event->type() == QEvent::ParentChange))
        attach();
    return QObject::eventFilter(watched, event);
}

void MarketplaceLineupLookFollower::attach()
{
    MarketplaceLineupCard *found = nullptr;
    for (QWidget *ancestor = m_piece->parentWidget(); ancestor != nullptr;
         ancestor = ancestor->parentWidget()) {
        if (auto *card = qobject_cast<MarketplaceLineupCard *>(ancestor)) {
            found = card;
            break;
        }
    }
    // With the same card, or still none, there is no callback. A new card, or the loss of a living
    // one, does call back, possibly from within the constructor.
    if (found == m_card.data())
        return;
    disconnect(m_connection);
    m_card = found;
    if (found != nullptr)
        m_connection =
            connect(found, &MarketplaceLineupCard::lookChanged, this, [this]() { m_changed(); });
    m_changed();
}
