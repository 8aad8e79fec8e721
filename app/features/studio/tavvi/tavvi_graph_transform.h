#pragma once

#include <QObject>
#include <QPointF>
#include <QSizeF>
#include <QTransform>

// The zoom and pan of the relationship graph, shared by its toolbar and its area.
class TavviGraphTransform : public QObject
{
    Q_OBJECT

public:
    static constexpr qreal kStep = 1.5;
    // The smallest scale a wheel gesture reaches.
    static constexpr qreal kGestureMinimum = 0.8;

    explicit TavviGraphTransform(QObject *parent = nullptr);

    const QTransform &transform() const { return m_transform; }
    void setTransform(const QTransform &transform);
    // The largest scale factor on either axis.
    qreal scale() const;

    // Scales to target keeping the scene point under the area's centre; 1 is the identity.
    void zoom(const QSizeF &area, qreal target);
    void zoomIn(const QSizeF &area, qreal maximum);
    void zoomOut(const QSizeF &area);
    void reset();
    // Scales by factor about a point of the area, within kGestureMinimum and maximum.
    void zoomAbout(const QPointF &at, qreal factor, qreal maximum);
    void pan(const QPointF &delta);

Q_SIGNALS:
    void changed();

private:
    QTransform m_transform;
};
