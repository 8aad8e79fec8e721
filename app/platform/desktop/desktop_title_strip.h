#pragma once

#include <QList>
#include <QPoint>
#include <QPointer>
#include <QWidget>

#include <optional>

class CompactBackButton;

// The window's title-bar area while the application draws it: drags the window, holds the
// compact back button 100 px from the left and the page bars that pages lift into it.
class DesktopTitleStrip : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kHeight = 51;
    // Clear of the window buttons on the left.
    static constexpr int kLeadingInset = 100;
    static constexpr int kTrailingInset = 8;

    explicit DesktopTitleStrip(QWidget *parent = nullptr);

    // Below this a nested page's bar does not move right of the bar of the page holding it.
    static constexpr int kMinimumBarWidth = 120;

    CompactBackButton *backButton() const { return m_backButton; }
    // Lays bar out over the strip for the page owner; the strip owns it from now on.
    void addPageBar(QWidget *bar, const QWidget *owner);
    // The room for the bars: right of the window buttons, up to the trailing inset.
    QRect pageBarGeometry() const;
    // Places the shown bars side by side, outermost page first: each bar starts above its
    // page (not before the room for the bars) and ends where the next one starts.
    void layoutPageBars();

Q_SIGNALS:
    void backRequested();
    void dragStarted();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    struct PageBar
    {
        QPointer<QWidget> bar;
        QPointer<const QWidget> owner;
    };

    CompactBackButton *m_backButton = nullptr;
    QList<PageBar> m_pageBars;
    std::optional<QPoint> m_pressPosition;
};
