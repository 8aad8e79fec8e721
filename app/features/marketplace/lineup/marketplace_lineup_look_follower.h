#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class MarketplaceLineupCard;
class QWidget;

// Calls back when the look of the card around a piece changes. The card is looked up again
// whenever the piece is shown or moved, as pieces are made before they are put into a card.
// Declared as the piece's last member.
class MarketplaceLineupLookFollower : public QObject
{
    Q_OBJECT

public:
    MarketplaceLineupLookFollower(QWidget *piece, std::function<void()> changed);
    ~MarketplaceLineupLookFollower() override;

    MarketplaceLineupCard *card() const;
    // Looks the card up again; the card calls it for the pieces it is given.
    void attach();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_piece;
    std::function<void()> m_changed;
    QPointer<QWidget> m_card;
    QMetaObject::Connection m_connection;
};
