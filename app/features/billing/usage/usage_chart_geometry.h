#pragma once

#include "features/billing/usage/usage_chart_data.h"

#include <QList>
#include <QRectF>
#include <QString>

// Where the usage chart draws each of its parts on a canvas of a given size: the stacked
// bars, the five grid lines and every label. The painter draws it; tests read it.
struct UsageChartGeometry
{
    static constexpr int kHeight = 240;
    static constexpr int kTop = 8;
    static constexpr int kBottom = 32;
    static constexpr int kLeft = 48;
    static constexpr int kRight = 12;
    // The canvas is at least this wide per row, plus kCanvasMargin.
    static constexpr int kMinimumSlot = 42;
    static constexpr int kCanvasMargin = 58;
    static constexpr int kLabelBoxWidth = 42;
    static constexpr int kLabelHeight = 14;

    struct Bar
    {
        QRectF rect;
        int model = 0;
    };
    struct GridLine
    {
        qreal y = 0;
        qreal x1 = 0;
        qreal x2 = 0;
        QString label;
        QRectF labelBox;
    };
    struct DayLabel
    {
        int row = 0;
        QString text;
        QRectF box;
    };

    QList<GridLine> grid;
    QList<Bar> bars;
    QList<DayLabel> days;

    // The canvas width for rows at an available width.
    static int canvasWidth(int availableWidth, qsizetype rows);
    // The row index step between day labels: one label for about every seventh row.
    static int labelStep(qsizetype rows);
    // Credits without decimals in the credit-pack mode, else short dollars.
    static QString axisLabel(double usd, bool creditPack);
    // "M/D" of a YYYY-MM-DD day; a day that does not parse as it is.
    static QString dayLabel(const QString &day);

    static UsageChartGeometry compute(const UsageChartData &data, bool creditPack, int width);
};
