#pragma once

#include <QPointer>
#include <QWidget>

class DesktopDivider;

// The conversation history beside the chat: a panel column of 38 % of the width, at most
// 304 px, a hairline, then the detail view ("desktop-chat-detail") in the rest.
class DesktopChatHistoryLayout : public QWidget
{
    Q_OBJECT

public:
    static constexpr double kPanelFraction = 0.38;
    static constexpr int kMaxPanelWidth = 304;

    // Takes ownership; historyPanel may be nullptr.
    DesktopChatHistoryLayout(QWidget *historyPanel, QWidget *detail, QWidget *parent = nullptr);

    static int panelWidth(int availableWidth);

    QWidget *historyPanel() const { return m_panel; }
    QWidget *detail() const { return m_detail; }
    // A hidden panel keeps its state (the search text) for when it is shown again.
    void setHistoryPanelShown(bool shown);
    bool historyPanelShown() const { return m_panel && m_panelShown; }
    // Takes ownership and deletes the previous detail.
    void setDetail(QWidget *detail);
    // The panel column as laid out, empty without a panel.
    QRect panelGeometry() const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QPointer<QWidget> m_panel;
    QWidget *m_detail = nullptr;
    DesktopDivider *m_divider = nullptr;
    bool m_panelShown = true;

    void relayout();
};
