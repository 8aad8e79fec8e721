#pragma once

#include <QColor>
#include <QPainterPath>
#include <QRectF>
#include <QString>

class QPainter;
class QrCode;

// Paints a QR code's dark modules for a poster: the three eyes and the data modules each as
// one anti-aliased path, so touching modules show no seams; light modules stay unpainted.
class ReferralPosterQrPainter
{
public:
    struct Style
    {
        // "square", "rounded" or "dots" (both round).
        QString moduleStyle = QStringLiteral("square");
        // "circle" is round; "square" and "rounded" are square.
        QString eyeStyle = QStringLiteral("square");
        QColor foreground = Qt::black;
        QColor eye = Qt::black;
    };

    // The two paths for code drawn into the square rect.
    static QPainterPath dataModules(const QrCode &code, const QRectF &rect, const QString &style);
    static QPainterPath eyes(const QrCode &code, const QRectF &rect, const QString &style);

    static void
    paint(QPainter &painter, const QrCode &code, const QRectF &rect, const Style &style);
};
