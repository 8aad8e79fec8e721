#pragma once

#include "platform/desktop/page_app_bar.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <optional>

class QVBoxLayout;

// The frame of a page: an app bar above the body, an optional bottom bar. While the window
// chrome draws the title-bar area, the app bar is lifted into the chrome's title strip instead
// and shown only while this page is the current one, so a covered page hides its bar.
class PageScaffold : public QWidget
{
    Q_OBJECT

public:
    // Takes ownership of appBar and body.
    PageScaffold(PageAppBar *appBar, QWidget *body, QWidget *parent = nullptr);
    ~PageScaffold() override;

    PageAppBar *appBar() const { return m_appBar; }
    QWidget *body() const { return m_body; }
    // None takes the theme's surface colour.
    void setBackgroundColor(std::optional<QColor> color);
    // Takes ownership; nullptr removes the bar.
    void setBottomBar(QWidget *bar);

    // Whether the page is the top route of every navigator around it (true outside any).
    bool isCurrentPage() const;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void followWindow();
    void scheduleRefresh();
    void refresh();
    bool canDismiss() const;

    QPointer<PageAppBar> m_appBar;
    QWidget *m_body = nullptr;
    QPointer<QWidget> m_bottomBar;
    QVBoxLayout *m_layout = nullptr;
    std::optional<QColor> m_background;
    bool m_refreshScheduled = false;
    bool m_reported = false;
    QList<QMetaObject::Connection> m_windowConnections;
};
