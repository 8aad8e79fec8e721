#pragma once

#include <QPointer>
#include <QWidget>

class DesktopAppsPanelState;
class MarketplaceFilterChip;
class QPushButton;
class QToolButton;

// The three actions of the "Desktop apps" filter: installed only, the download manager and
// "Check again". Chips and a text button when the window is at least 750 wide at text scale 1
// (scaled with the text), three icon buttons otherwise.
class DesktopAppsToolbar : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kWideFrom = 750;

    explicit DesktopAppsToolbar(DesktopAppsPanelState &state, QWidget *parent = nullptr);
    ~DesktopAppsToolbar() override;

    // The form for a window width at a text scale.
    static bool isWideFor(int windowWidth, qreal textScale);
    bool isWide() const { return m_wide; }
    void refresh();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool event(QEvent *event) override;

private:
    void followWindow();
    void chooseForm();

    DesktopAppsPanelState &m_state;
    bool m_wide = true;
    QWidget *m_wideForm = nullptr;
    QWidget *m_compactForm = nullptr;
    MarketplaceFilterChip *m_installedChip = nullptr;
    MarketplaceFilterChip *m_downloadsChip = nullptr;
    QPushButton *m_checkAgain = nullptr;
    QToolButton *m_installedButton = nullptr;
    QToolButton *m_downloadsButton = nullptr;
    QToolButton *m_refreshButton = nullptr;
    QPointer<QWidget> m_window;
};
