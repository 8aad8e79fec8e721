#pragma once

#include <QWidget>

class DesktopAppsPanelState;
class QLabel;
class QPushButton;

// The running download: its label, its status (connecting, the percentage, verifying) and a
// cancel button; at most 640 wide.
class DesktopDownloadProgress : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kMaxWidth = 640;

    explicit DesktopDownloadProgress(DesktopAppsPanelState &state, QWidget *parent = nullptr);

    // The status line for a progress, none while connecting.
    static QString statusFor(const std::optional<double> &progress);
    void refresh();

private:
    DesktopAppsPanelState &m_state;
    QLabel *m_label = nullptr;
    QLabel *m_status = nullptr;
    QPushButton *m_cancel = nullptr;
};
