/*
 * Turns chart rows into rectangles and labels in pixels and paints nothing itself. The largest day
 * total sets the scale: its stack reaches from y 208 at the bottom of the plot up to y 8. Five
 * grid lines divide that span, and each day gets an equal slot of the width with its bars centred
 * in it.
 */
#include "features/billing/usage/usage_chart_geometry.h"

#include "features/billing/usage/usage_format.h"

#include <QDate>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kSmallestMaximum = 0.000001;
constexpr double kBarShare = 0.62;
constexpr double kWidestBar = 28;
constexpr int kDayLabelsPerChart = 7;
constexpr int kLabelLift = 7;
constexpr int kDayLabelFromBottom = 22;

} // namespace

int UsageChartGeometry::canvasWidth(int availableWidth, qsizetype rows)
{
    return std::max(availableWidth, int(kMinimumSlot * rows + kCanvasMargin));
}

// Thirty rows give ceil(30 / 7) = 5. The floor of 1 keeps the step usable as a divisor even for
// zero rows.
int UsageChartGeometry::labelStep(qsizetype rows)
{
    return std::max(1, int(std::ceil(double(rows) / kDayLabelsPerChart)));
}

QString UsageChartGeometry::axisLabel(double usd, bool creditPack)
{
    if (creditPack)
        return QString::number(usd * 100, 'f', 0);
    return UsageFormat::shortMoney(usd);
}

QString UsageChartGeometry::dayLabel(const QString &day)
{
    const QDate date = QDate::fromString(day, Qt::ISODate);
    if (!date.isValid())
        return day;
    return QStringLiteral("%1/%2").arg(date.month()).arg(date.day());
}

UsageChartGeometry
UsageChartGeometry::compute(const UsageChartData &data, bool creditPack, int width)
{
    UsageChartGeometry geometry;
    const int height = kHeight;
    // The tiny starting value keeps the division by maximum defined when every total is zero.
    double maximum = kSmallestMaximum;
    for (const UsageChartRow &row : data.rows)
        maximum = std::max(maximum, row.total());
    const qreal plot = height - kTop - kBottom;
    for (int i = 0; i <= 4; ++i) {
        const qreal y = (1.0 - i / 4.0) * plot + kTop;
        geometry.grid.append({.y = y,
                              .x1 = qreal(kLeft),
                              .x2 = qreal(width - kRight),
                              .label = axisLabel(i / 4.0 * maximum, creditPack),
                              .labelBox = QRectF(0, y - kLabelLift, kLabelBoxWidth, kLabelHeight)});
    }
    const qsizetype rows = data.rows.size();
    if (rows == 0)
        return geometry;
    const qreal slot = qreal(width - kLeft - kRight) / qreal(rows);
    const qreal barWidth = std::min(kBarShare * slot, kWidestBar);
    const int step = labelStep(rows);
    for (qsizetype index = 0; index < rows; ++index) {
        const UsageChartRow &row = data.rows[index];
        const qreal centre = (index + 0.5) * slot + kLeft;
        // The stack grows upwards from y 208. With a maximum of 10, a value of 4 is 80 high and a
        // following 6 fills the other 120, ending at y 8.
        qreal base = kTop + plot;
        for (qsizetype model = 0; model < row.values.size(); ++model) {
            const double value = row.values[model];
            // Written as a negation so that NaN is skipped along with zero and negative amounts.
            if (!(value > 0))
                continue;
            const qreal barHeight = value * plot / maximum;
            geometry.bars.append(
                {.rect = QRectF(centre - barWidth / 2, base - barHeight, barWidth, barHeight),
                 .model = int(model)});
            base -= barHeight;
        }
        // The last day is labelled even off the step: thirty rows get labels at 0, 5 and so on to
        // 25, then at 29.
        if (index % step == 0 || index == rows - 1) {
            geometry.days.append(
                {.row = int(index),
                 .text = dayLabel(row.day),
                 .box =
                     QRectF(centre - slot / 2, height - kDayLabelFromBottom, slot, kLabelHeight)});
        }
    }
    return geometry;
}
