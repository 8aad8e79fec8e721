/*
 * Draws the token trend as bars with a value above and a date below each. paintEvent() takes the
 * heights from barFractions() and splits the widget into a row of values, the bar area and a row
 * of dates. Theme and text scale are looked up on each paint, so a repaint is enough after either
 * changes.
 */
#include "features/billing/dashboard/dashboard_trend_chart.h"

#include "features/billing/dashboard/dashboard_format.h"
#include "features/billing/texts/billing_texts.h"

#include "core/theme/scaled_font.h"
#include "core/theme/theme_scope.h"
#include "core/theme/vantle_text_scale_boundary.h"
#include "core/theme/vantle_tokens.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

using namespace VantleToken;

namespace {

constexpr int kBarRadius = 8;

// text in font, shrunk (to half its size at most) until it fits width on one line.
QFont fitted(const QFont &font, const QString &text, int width)
{
    QFont shrunk = font;
    // Each step scales the given font, not the last result, so the factors do not multiply up. A
    // text still too wide at about half size is drawn as it is.
    for (qreal factor = 0.95; factor >= 0.5 && QFontMetrics(shrunk).horizontalAdvance(text) > width;
         factor -= 0.05)
        shrunk = scaledFont(font, factor);
    return shrunk;
}

} // namespace

DashboardTrendChart::DashboardTrendChart(QList<DashboardTrendPoint> points, QWidget *parent)
    : QWidget(parent), m_points(std::move(points))
{
    setObjectName(QStringLiteral("dashboard-trend-chart"));
    setMinimumHeight(kHeight);
}

QList<double> DashboardTrendChart::barFractions(const QList<DashboardTrendPoint> &points)
{
    // Starting from 0 means that points without any use give an empty list, which also avoids
    // dividing by zero.
    qint64 largest = 0;
    for (const DashboardTrendPoint &point : points)
        largest = std::max(largest, point.tokens);
    QList<double> fractions;
    if (largest <= 0)
        return fractions;
    // Tokens of 50, 100 and 0 give 0.5, 1.0 and 0.04, so a day without use still shows a low bar.
    for (const DashboardTrendPoint &point : points)
        fractions.append(std::clamp(double(point.tokens) / double(largest), kMinimumFraction, 1.0));
    return fractions;
}

QSize DashboardTrendChart::sizeHint() const
{
    return {320, kHeight};
}

QSize DashboardTrendChart::minimumSizeHint() const
{
    return {120, kHeight};
}

void DashboardTrendChart::paintEvent(QPaintEvent *)
{
    const VantleAppTheme &theme = ThemeScope::of(this);
    const qreal scale = VantleTextScaleBoundary::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QList<double> fractions = barFractions(m_points);
    const QFont label = theme.textTheme.labelSmall.font(scale);
    // No fractions means no bars, and the slot width below would divide by a count of zero.
    if (fractions.isEmpty()) {
        painter.setPen(theme.colors.textMuted);
        painter.setFont(theme.textTheme.bodyMedium.font(scale));
        painter.drawText(rect(), Qt::AlignCenter, BillingTexts::of(this).dashboardNoData());
        return;
    }
    const int count = int(fractions.size());
    // Gaps lie only between bars: at a width of 328, seven bars share 328 - 48 = 280 and get 40
    // each.
    const qreal slot = (width() - kBarGap * (count - 1)) / qreal(count);
    const int textHeight = QFontMetrics(label).height();
    // Leaves room for both text rows and a space beside each; large text in a low widget gives 0,
    // not a negative height.
    const qreal barArea = std::max(0, height() - 2 * textHeight - 2 * kSpace4);
    for (int index = 0; index < count; ++index) {
        const bool last = index == count - 1;
        const qreal left = index * (slot + kBarGap);
        const qreal barHeight = barArea * fractions[index];
        // The unused part of the area goes above the bar, so all bars end on the same baseline.
        const qreal barTop = textHeight + kSpace4 + (barArea - barHeight);
        const QColor fill = last ? theme.scheme.primary : theme.scheme.outlineVariant;
        QPainterPath bar;
        bar.addRoundedRect(QRectF(left, barTop, slot, barHeight), kBarRadius, kBarRadius);
        painter.fillPath(bar, fill);

        // The text box reaches half a gap past the bar on both sides. A slot of 40 gives a box of
        // 48, and neighbouring boxes do not overlap.
        const int labelWidth = int(slot) + kBarGap;
        const QRectF valueBox(
            left - kBarGap / 2.0, barTop - textHeight - kSpace4, labelWidth, textHeight);
        const QString value = DashboardFormat::tokens(m_points[index].tokens);
        painter.setFont(fitted(label, value, labelWidth));
        painter.setPen(theme.colors.textPrimary);
        painter.drawText(valueBox, Qt::AlignCenter, value);

        const QString &date = m_points[index].date;
        QFont dateFont = label;
        // Set before fitting, because bold text is wider and has to be measured as drawn.
        dateFont.setBold(last);
        painter.setFont(fitted(dateFont, date, labelWidth));
        painter.setPen(last ? theme.colors.textPrimary : theme.colors.textMuted);
        painter.drawText(
            QRectF(left - kBarGap / 2.0, height() - textHeight, labelWidth, textHeight),
            Qt::AlignCenter,
            date);
    }
}
