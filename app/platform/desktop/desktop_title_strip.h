#pragma once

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

    CompactBackButton *backButton() const { return m_backButton; }
    // Lays bar out over the strip; the strip owns it from now on.
    void addPageBar(QWidget *bar);
    QRect pageBarGeometry() const;

Q_SIGNALS:
    void backRequested();
    void dragStarted();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    CompactBackButton *m_backButton = nullptr;
    std::optional<QPoint> m_pressPosition;
};
