#pragma once

#include <QWidget>

class DesktopAppsPanelState;
class QVBoxLayout;

// The saved installers of the account in a card, at most 640 wide: a title, then the
// loading placeholder, a failure line, "No downloads." or one row each.
class DesktopDownloadManager : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kMaxWidth = 640;

    explicit DesktopDownloadManager(DesktopAppsPanelState &state, QWidget *parent = nullptr);
    ~DesktopDownloadManager() override;

    void refresh();

private:
    DesktopAppsPanelState &m_state;
    QVBoxLayout *m_column = nullptr;
};
