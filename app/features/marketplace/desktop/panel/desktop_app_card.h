#pragma once

#include "features/marketplace/desktop/panel/desktop_app_card_model.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class ImageFileCache;
class MarketplaceLineupCard;
class QHBoxLayout;
class QPushButton;
class QVBoxLayout;

// The card of one desktop entry on the lineup: its number and category, the artwork, the
// state pill, name, summary, hint and failure, and the actions. One per app id, kept across
// refreshes and updated in place, so focus and hover stay where they are.
class DesktopAppCard : public QWidget
{
    Q_OBJECT

public:
    // cache: where the logo and the artwork load; none shows neither.
    DesktopAppCard(const DesktopAppCardModel &model,
                   qint64 position,
                   ImageFileCache *cache,
                   QWidget *parent = nullptr);
    ~DesktopAppCard() override;

    void setModel(const DesktopAppCardModel &model);
    void setPosition(qint64 position);
    const DesktopAppCardModel &model() const { return m_model; }
    qint64 position() const { return m_position; }
    MarketplaceLineupCard *lineupCard() const { return m_card; }
    QPushButton *primaryButton() const { return m_primary; }
    QPushButton *secondaryButton() const { return m_secondary; }

    // The texts of the model, in the locale's language.
    static QString pillText(DesktopAppCardModel::Pill pill);
    static QString labelText(DesktopAppCardModel::Label label);
    static QString failureText(DesktopAppFailure failure);
    static QString hintText(DesktopAppCardModel::Hint hint);

Q_SIGNALS:
    // The main action (open, install, download) was asked for.
    void runRequested();
    // Choose download, from context (the button pressed).
    void chooseRequested(QWidget *context);

private:
    void rebuildHeader();
    void rebuildPill();
    void rebuildHeading();
    void refreshActions();
    QString categoryLabel() const;

    DesktopAppCardModel m_model;
    qint64 m_position;
    MarketplaceLineupCard *m_card = nullptr;
    QVBoxLayout *m_headerSlot = nullptr;
    QHBoxLayout *m_pillRow = nullptr;
    QWidget *m_pillHolder = nullptr;
    QVBoxLayout *m_headingSlot = nullptr;
    QPushButton *m_primary = nullptr;
    QPushButton *m_secondary = nullptr;
};
