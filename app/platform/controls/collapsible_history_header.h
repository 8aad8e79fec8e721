#pragma once

#include "platform/scope_follower.h"

#include <QWidget>

class QToolButton;

// The header row of the video and studio histories: a history icon, the title and a button
// that collapses or expands the list. A click anywhere on the row toggles, as the button does.
class CollapsibleHistoryHeader : public QWidget
{
    Q_OBJECT

public:
    explicit CollapsibleHistoryHeader(QWidget *parent = nullptr);

    QString title() const { return m_title; }
    void setTitle(const QString &title);
    bool isExpanded() const { return m_expanded; }
    void setExpanded(bool expanded);
    void setToggleKey(const QString &key);

    QToolButton *toggleButton() const { return m_toggle; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    // The owner flips its state and calls setExpanded.
    void toggleRequested();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void refresh();

    QString m_title;
    bool m_expanded = false;
    bool m_pressed = false;
    bool m_hovered = false;
    QToolButton *m_toggle = nullptr;
    ScopeFollower m_scopes{this, ScopeFollower::both([this] { refresh(); })};
};
