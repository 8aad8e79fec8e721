#pragma once

#include <QMargins>
#include <QPointer>
#include <QSize>
#include <QWidget>

// The surface around every route, the content navigator and the settings panel. It keeps its
// child clear of the platform's safe-area insets on the left and right (the top and bottom
// belong to the window chrome) and tells the views below how much room they really have, so
// they measure themselves against it rather than the whole window:
//
//     const QSize room = AppViewport::mediaSizeOf(this);
class AppViewport : public QWidget
{
    Q_OBJECT

public:
    explicit AppViewport(QWidget *child = nullptr, QWidget *parent = nullptr);

    void setChild(QWidget *child);
    QWidget *child() const { return m_child; }

    // The platform's insets; only left and right are kept clear. None on most desktops.
    QMargins safeAreaInsets() const { return m_safeArea; }
    void setSafeAreaInsets(const QMargins &insets);

    // The room the child has: this viewport without the left and right insets.
    QSize mediaSize() const;

    static AppViewport *of(const QWidget *widget);
    // The media size of the nearest viewport at or above widget; outside any viewport the
    // size of widget's window.
    static QSize mediaSizeOf(const QWidget *widget);

Q_SIGNALS:
    void mediaSizeChanged(QSize size);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void applyInsets();

    QPointer<QWidget> m_child;
    QMargins m_safeArea;
    QSize m_lastMediaSize;
};
