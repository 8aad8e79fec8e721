#pragma once

#include <QWidget>

class DesktopSkeletonPulse;
class MarketplaceLineupGrid;

// The desktop list while it loads: pulsing placeholder cards in the lineup grid, as many as
// its columns hold at this width (two at least, stacked when narrow).
class DesktopLoadingCards : public QWidget
{
    Q_OBJECT

public:
    explicit DesktopLoadingCards(QWidget *parent = nullptr);
    ~DesktopLoadingCards() override;

    static int cardCountFor(int width);
    int cardCount() const { return m_count; }
    DesktopSkeletonPulse *pulse() const { return m_pulse; }

    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void fill(int count);

    DesktopSkeletonPulse *m_pulse = nullptr;
    MarketplaceLineupGrid *m_grid = nullptr;
    int m_count = 0;
};
