#pragma once

#include <QScrollArea>

class QBoxLayout;
class QVBoxLayout;
class StudioDesktopFeatured;
class StudioDesktopModeCard;

// The studio home in the window: a scrolling column, centred and at most 1480 wide, of the
// featured card, an optional error line, the two creation cards (side by side from a width of
// 720, stacked below) and the recent creations. Takes ownership of every part.
class StudioDesktopHome : public QScrollArea
{
    Q_OBJECT

public:
    static constexpr int kWideWidth = 720;
    static constexpr int kMaxColumnWidth = 1480;

    struct Parts
    {
        StudioDesktopFeatured *featured = nullptr;
        StudioDesktopModeCard *storyCard = nullptr;
        StudioDesktopModeCard *canvasCard = nullptr;
        QWidget *error = nullptr;
        QWidget *recent = nullptr;
    };

    explicit StudioDesktopHome(Parts parts, QWidget *parent = nullptr);

    const Parts &parts() const { return m_parts; }
    bool isWide() const { return m_wide; }
    // The padding around the column: 32 when wide, 16 when narrow.
    int padding() const;
    // The width the home decides on: its viewport's.
    int availableWidth() const;
    QWidget *column() const { return m_column; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void fit();

    Parts m_parts;
    QWidget *m_content = nullptr;
    QWidget *m_column = nullptr;
    QBoxLayout *m_cards = nullptr;
    QVBoxLayout *m_outer = nullptr;
    bool m_wide = false;
};
