#pragma once

#include "platform/scope_follower.h"

#include <QCoroTask>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QListView;
class QStringListModel;
class QToolButton;

// The canvas area beside the list of its nodes: a side panel at the end side on wide
// layouts, a button opening a list dialog on narrow ones. Keyboard users reach every node here.
class StudioDesktopCanvasLayout : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kPanelBreakpoint = 680;

    explicit StudioDesktopCanvasLayout(QWidget *parent = nullptr);

    // Takes ownership of canvas, replacing the last one.
    void setCanvas(QWidget *canvas);
    QWidget *canvas() const { return m_canvas; }
    void setNodeTitles(const QStringList &titles);
    void setOnSelectNode(std::function<void(int)> onSelect) { m_onSelect = std::move(onSelect); }

    // The panel's width for an available width, none below the breakpoint.
    static std::optional<double> panelWidth(double available);

    QWidget *panel() const { return m_panel; }
    QListView *list() const { return m_list; }
    QToolButton *listButton() const { return m_listButton; }
    QCoro::Task<> openListDialog();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void relayout();
    void refresh();

    QPointer<QWidget> m_canvas;
    QWidget *m_panel = nullptr;
    QLabel *m_heading = nullptr;
    QListView *m_list = nullptr;
    QStringListModel *m_model = nullptr;
    QWidget *m_listCard = nullptr;
    QToolButton *m_listButton = nullptr;
    std::function<void(int)> m_onSelect;
    ScopeFollower m_scopes{this, ScopeFollower::both([this] { refresh(); })};
};
