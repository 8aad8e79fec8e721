/*
 * Splits its width by hand between an optional history panel, a one pixel divider and the detail
 * view, without a Qt layout. Each change of size, panel visibility or detail ends in relayout(),
 * which places the children from the left. The panel's background is painted here, behind the
 * panel widget.
 */
#include "platform/desktop/desktop_chat_history_layout.h"

#include "core/theme/theme_scope.h"
#include "platform/desktop/desktop_divider.h"

#include <QPainter>

#include <cmath>

DesktopChatHistoryLayout::DesktopChatHistoryLayout(QWidget *historyPanel,
                                                   QWidget *detail,
                                                   QWidget *parent)
    : QWidget(parent)
    , m_panel(historyPanel)
    , m_detail(detail)
    , m_divider(new DesktopDivider(Qt::Vertical, this))
{
    detail->setParent(this);
    detail->setObjectName(QStringLiteral("desktop-chat-detail"));
    if (historyPanel)
        historyPanel->setParent(this);
    m_divider->setVisible(historyPanel != nullptr);
}

void DesktopChatHistoryLayout::setHistoryPanelShown(bool shown)
{
    if (m_panelShown == shown)
        return;
    m_panelShown = shown;
    if (m_panel)
        m_panel->setVisible(shown);
    m_divider->setVisible(historyPanelShown());
    relayout();
    update();
}

void DesktopChatHistoryLayout::setDetail(QWidget *detail)
{
    if (detail == m_detail)
        return;
    // The old detail is deleted outright, so it must not be in use by the caller. The new one must
    // not be null, since it is dereferenced below.
    delete m_detail;
    m_detail = detail;
    detail->setParent(this);
    detail->setObjectName(QStringLiteral("desktop-chat-detail"));
    // Needed because setParent() hides a widget.
    detail->show();
    relayout();
}

int DesktopChatHistoryLayout::panelWidth(int availableWidth)
{
    // A width of 700 gives 266; 1000 would give 380 and is capped at 304.
    return std::clamp(int(std::lround(availableWidth * kPanelFraction)), 0, kMaxPanelWidth);
}

QRect DesktopChatHistoryLayout::panelGeometry() const
{
    return historyPanelShown() ? QRect(0, 0, panelWidth(width()), height()) : QRect();
}

void DesktopChatHistoryLayout::resizeEvent(QResizeEvent *)
{
    relayout();
}

void DesktopChatHistoryLayout::relayout()
{
    int left = 0;
    if (historyPanelShown()) {
        m_panel->setGeometry(panelGeometry());
        // Read back from the widget, as its own size limits can override the width asked for.
        left = m_panel->width();
        m_divider->setGeometry(left, 0, 1, height());
        left += 1;
    }
    m_detail->setGeometry(left, 0, qMax(0, width() - left), height());
}

void DesktopChatHistoryLayout::paintEvent(QPaintEvent *)
{
    if (historyPanelShown())
        QPainter(this).fillRect(panelGeometry(), ThemeScope::of(this).scheme.surface);
}
