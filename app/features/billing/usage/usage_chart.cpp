/*
 * Shows spend per day as stacked bars in a card with a header, a mode switch and a legend. New
 * buckets, a new mode or a followed scope change end in rebuild(), which derives m_data from
 * m_buckets and m_mode and then replaces the legend and the canvas. The canvas keeps its own copy
 * of the data and asks UsageChartGeometry for positions when it paints. Legend and bars both take
 * their colour from modelColor() by model index, so they have to be built from the same data.
 */
#include "features/billing/usage/usage_chart.h"

#include "features/billing/texts/billing_texts.h"
#include "features/billing/usage/usage_chart_geometry.h"

#include "core/theme/theme_scope.h"
#include "core/theme/vantle_text_scale_boundary.h"
#include "core/theme/vantle_tokens.h"
#include "platform/controls/outlined_card.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;
using namespace VantleToken;

namespace {

constexpr int kLabelPointSize = 10;
constexpr int kSwatch = 10;
constexpr int kSwatchRadius = 3;
constexpr int kSwatchGap = 6;
constexpr int kItemGap = 14;
constexpr int kLineGap = 8;

// Sized in pixels and without the text scale, unlike the legend, because the canvas has a fixed
// height.
QFont labelFont(const QWidget *widget)
{
    QFont font = widget->font();
    font.setPixelSize(kLabelPointSize);
    return font;
}

// The bars, the grid and the labels, as the geometry places them.
class UsageChartCanvas : public QWidget
{
public:
    UsageChartCanvas(const UsageChartData &data, bool creditPack, QWidget *parent = nullptr)
        : QWidget(parent), m_data(data), m_creditPack(creditPack)
    {
        setFixedHeight(UsageChartGeometry::kHeight);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const VantleAppTheme &theme = ThemeScope::of(this);
        // Computed on each paint from the current width, so a resized canvas needs no cached
        // positions to be refreshed.
        const UsageChartGeometry geometry =
            UsageChartGeometry::compute(m_data, m_creditPack, width());
        QPainter painter(this);
        const QColor grid = theme.scheme.outlineVariant;
        const QColor label = theme.colors.textMuted;
        painter.setFont(labelFont(this));
        for (const UsageChartGeometry::GridLine &line : geometry.grid) {
            // Line and label use different pens, so both are set again for each grid line. The
            // grid is painted first and the bars cover it.
            painter.setPen(QPen(grid, 1));
            painter.drawLine(QPointF(line.x1, line.y), QPointF(line.x2, line.y));
            painter.setPen(label);
            painter.drawText(line.labelBox, Qt::AlignRight | Qt::AlignTop, line.label);
        }
        for (const UsageChartGeometry::Bar &bar : geometry.bars)
            painter.fillRect(bar.rect, UsageChart::modelColor(theme, bar.model));
        // Set once more because an empty grid would leave the painter's default pen in place.
        painter.setPen(label);
        for (const UsageChartGeometry::DayLabel &day : geometry.days)
            painter.drawText(day.box, Qt::AlignHCenter | Qt::AlignTop, day.text);
    }

private:
    // A copy, so the old canvas stays valid while rebuild() already replaces the chart's data.
    UsageChartData m_data;
    bool m_creditPack = false;
};

// The models and their colours, wrapping onto as many lines as the width needs.
class UsageChartLegend : public QWidget
{
public:
    UsageChartLegend(QStringList models, QWidget *parent = nullptr)
        : QWidget(parent), m_models(std::move(models))
    {
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    bool hasHeightForWidth() const override { return true; }
    // Measuring and painting share layoutFor(), so the height reported to the layout matches the
    // lines painted.
    int heightForWidth(int width) const override { return layoutFor(width, nullptr); }
    QSize sizeHint() const override { return {320, heightForWidth(320)}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        layoutFor(width(), &painter);
    }

private:
    // Places the items in width; paints them when painter is given. The height they take.
    int layoutFor(int width, QPainter *painter) const
    {
        const VantleAppTheme &theme = ThemeScope::of(this);
        const QFont font = theme.textTheme.labelSmall.font(VantleTextScaleBoundary::of(this));
        const QFontMetrics metrics(font);
        const int lineHeight = std::max(kSwatch, metrics.height());
        int x = 0;
        int y = 0;
        for (int index = 0; index < m_models.size(); ++index) {
            const int itemWidth = kSwatch + kSwatchGap + metrics.horizontalAdvance(m_models[index]);
            // The test on x keeps an item wider than the whole legend on its line instead of
            // leaving an empty one above it. With 100 px items in 220 px, the second starts at 114
            // and ends at 214; the third would start at 228, so it wraps.
            if (x > 0 && x + itemWidth > width) {
                x = 0;
                y += lineHeight + kLineGap;
            }
            if (painter) {
                painter->setPen(Qt::NoPen);
                painter->setBrush(UsageChart::modelColor(theme, index));
                painter->drawRoundedRect(
                    QRectF(x, y + (lineHeight - kSwatch) / 2.0, kSwatch, kSwatch),
                    kSwatchRadius,
                    kSwatchRadius);
                painter->setPen(theme.colors.textPrimary);
                painter->setFont(font);
                painter->drawText(QRect(x + kSwatch + kSwatchGap, y, itemWidth, lineHeight),
                                  Qt::AlignLeft | Qt::AlignVCenter,
                                  m_models[index]);
            }
            x += itemWidth + kItemGap;
        }
        // y is the top of the last line, so one line height is added: two lines of 16 px give 16 +
        // 8 + 16 = 40.
        return m_models.isEmpty() ? 0 : y + lineHeight;
    }

    QStringList m_models;
};

} // namespace

// Builds the lasting widgets once. placeHeader() and rebuild() come last because they use the
// layouts, the scroll area and the labels made before them.
UsageChart::UsageChart(QWidget *parent) : QWidget(parent)
{
    setObjectName(u"usage-chart"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(kPaddingL, kPaddingL, kPaddingL, kPaddingL);
    column->setSpacing(0);

    m_headerText = new QWidget;
    auto *texts = new QVBoxLayout(m_headerText);
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(3);
    m_title = new QLabel;
    m_title->setObjectName(u"usage-chart-title"_s);
    m_subtitle = new QLabel;
    m_subtitle->setObjectName(u"usage-chart-subtitle"_s);
    m_subtitle->setWordWrap(true);
    m_subtitle->setProperty("tone", u"muted"_s);
    texts->addWidget(m_title);
    texts->addWidget(m_subtitle);

    m_switch = new QWidget;
    auto *segments = new QHBoxLayout(m_switch);
    segments->setContentsMargins(0, 0, 0, 0);
    segments->setSpacing(0);
    // The group is exclusive by default, so checking one segment unchecks the other.
    auto *group = new QButtonGroup(m_switch);
    m_daily = new QToolButton;
    m_daily->setObjectName(u"usage-chart-daily"_s);
    m_cumulative = new QToolButton;
    m_cumulative->setObjectName(u"usage-chart-cumulative"_s);
    for (QToolButton *segment : {m_daily, m_cumulative}) {
        segment->setCheckable(true);
        group->addButton(segment);
        segments->addWidget(segment);
    }
    // Matches the initial m_mode and comes before the connections, so no handler runs during
    // construction.
    m_daily->setChecked(true);
    // On the checked state, so a click, the keyboard and an assistive toggle agree.
    connect(m_daily, &QToolButton::toggled, this, [this](bool on) {
        // A switch emits toggled for both segments; only the one turned on sets the mode.
        if (on)
            setMode(UsageChartMode::daily);
    });
    connect(m_cumulative, &QToolButton::toggled, this, [this](bool on) {
        if (on)
            setMode(UsageChartMode::cumulative);
    });

    auto *header = new QWidget;
    m_headerColumn = new QVBoxLayout(header);
    m_headerColumn->setContentsMargins(0, 0, 0, 0);
    column->addWidget(header);
    column->addSpacing(kSpace16);

    m_legend = new QWidget;
    column->addWidget(m_legend);
    column->addSpacing(kSpace8);
    m_scroll = new QScrollArea;
    m_scroll->setObjectName(u"usage-chart-scroll"_s);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Leaves room for the horizontal scroll bar below the canvas, which would otherwise lose part
    // of its height to it.
    m_scroll->setFixedHeight(UsageChartGeometry::kHeight + kScrollBarWidth);
    m_scroll->viewport()->setAutoFillBackground(false);
    column->addWidget(m_scroll);
    m_empty = new QLabel;
    m_empty->setObjectName(u"usage-chart-empty"_s);
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setMinimumHeight(kEmptyHeight);
    m_empty->setProperty("tone", u"muted"_s);
    column->addWidget(m_empty);
    placeHeader();
    rebuild();
}

QColor UsageChart::modelColor(const VantleAppTheme &theme, int index)
{
    // The scheme's roles are all greys of nearly the same tone (secondary and the muted text
    // colour are one grey in light), so the series step from the primary colour towards the
    // card instead: six tones far enough apart in either brightness, the strongest first.
    static constexpr qreal kStrength[] = {1.0, 0.8, 0.62, 0.46, 0.32, 0.2};
    const QColor card = theme.components.card.background.isValid()
                            ? theme.components.card.background
                            : theme.scheme.surface;
    // Index 7 gives 7 % 6 = 1, so the eighth model has the 0.8 tone of the second.
    return VantleSemanticColors::compose(card, theme.scheme.primary, kStrength[index % 6]);
}

void UsageChart::setBuckets(QList<UsageDailyBucket> buckets, bool creditPack)
{
    m_buckets = std::move(buckets);
    m_creditPack = creditPack;
    rebuild();
}

// Reached from code and from the segments alike, and keeps the checked segment and m_mode in step.
void UsageChart::setMode(UsageChartMode mode)
{
    if (mode == m_mode)
        return;
    // Assigned before setChecked(), whose toggled signal calls setMode() again; that inner call
    // then finds the mode unchanged and returns, so the chart is rebuilt once.
    m_mode = mode;
    (mode == UsageChartMode::daily ? m_daily : m_cumulative)->setChecked(true);
    rebuild();
}

void UsageChart::paintEvent(QPaintEvent *)
{
    // The card around the chart, as the page's other cards.
    QPainter painter(this);
    OutlinedCard::paintCard(painter, this, rect());
}

void UsageChart::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The header is laid out again only when the width crosses the limit: 519 to 520 does it, 600
    // to 700 does not.
    if ((width() >= kHeaderSideBySide) != m_headerWide)
        placeHeader();
    if (m_canvas) {
        // The canvas has a fixed width, so it does not follow the viewport by itself.
        m_canvas->setFixedWidth(
            UsageChartGeometry::canvasWidth(m_scroll->viewport()->width(), m_data.rows.size()));
    }
}

void UsageChart::placeHeader()
{
    m_headerWide = width() >= kHeaderSideBySide;
    // Deletes the layout items but not the widgets: the header text and the switch live on and are
    // placed again below. A nested row is emptied first, then deleted as an item itself.
    while (QLayoutItem *item = m_headerColumn->takeAt(0)) {
        if (QLayout *inner = item->layout()) {
            while (QLayoutItem *innerItem = inner->takeAt(0))
                delete innerItem;
        }
        delete item;
    }
    if (m_headerWide) {
        auto *row = new QHBoxLayout;
        row->setSpacing(kSpace12);
        // The stretch gives the text the spare width and leaves the switch at its natural size.
        row->addWidget(m_headerText, 1);
        row->addWidget(m_switch, 0, Qt::AlignTop);
        m_headerColumn->addLayout(row);
    } else {
        m_headerColumn->setSpacing(kSpace12);
        m_headerColumn->addWidget(m_headerText);
        m_headerColumn->addWidget(m_switch, 0, Qt::AlignLeft);
    }
}

void UsageChart::refreshTexts()
{
    const BillingTexts texts = BillingTexts::of(this);
    const VantleAppTheme &theme = ThemeScope::of(this);
    const qreal scale = VantleTextScaleBoundary::of(this);
    m_title->setText(texts.usageChartTitle());
    m_title->setFont(theme.textTheme.titleMedium.font(scale));
    // Depends on the mode, which is why a mode change has to pass through here as well.
    m_subtitle->setText(m_mode == UsageChartMode::daily ? texts.usageChartDailySubtitle()
                                                        : texts.usageChartCumulativeSubtitle());
    m_subtitle->setFont(theme.textTheme.bodySmall.font(scale));
    m_daily->setText(texts.usageChartDaily());
    m_cumulative->setText(texts.usageChartCumulative());
    m_empty->setText(texts.usageChartEmpty());
}

// Safe to repeat with unchanged input, as legend and canvas are made anew from m_buckets each
// time.
void UsageChart::rebuild()
{
    refreshTexts();
    m_data = UsageChartData::fromBuckets(m_buckets, m_mode);
    const bool hasRows = !m_data.rows.isEmpty();
    // The cast relies on the constructor having installed a QVBoxLayout.
    auto *layout = static_cast<QVBoxLayout *>(this->layout());
    // Read while the old legend is still in the column. The new one goes in at that index, and
    // deleting the old widget takes its item out of the layout.
    const int legendIndex = layout->indexOf(m_legend);
    auto *legend = new UsageChartLegend(m_data.models);
    legend->setObjectName(u"usage-chart-legend"_s);
    layout->insertWidget(legendIndex, legend);
    delete m_legend;
    m_legend = legend;
    // Comes after the insertion, which gives the legend a parent; showing a parentless widget
    // would open a separate window.
    m_legend->setVisible(hasRows);
    m_canvas = new UsageChartCanvas(m_data, m_creditPack);
    m_canvas->setObjectName(u"usage-chart-canvas"_s);
    m_canvas->setAccessibleName(BillingTexts::of(this).usageChartTitle());
    m_canvas->setFixedWidth(
        UsageChartGeometry::canvasWidth(m_scroll->viewport()->width(), m_data.rows.size()));
    // takeWidget() hands ownership back, so the old canvas is deleted here. On the first rebuild
    // it returns null, and deleting null does nothing.
    delete m_scroll->takeWidget();
    m_scroll->setWidget(m_canvas);
    // setWidget() turns the canvas's own background on; the card shows through instead.
    m_canvas->setAutoFillBackground(false);
    // Exactly one of the scroll area and the empty text is meant to show.
    m_scroll->setVisible(hasRows);
    m_empty->setVisible(!hasRows);
}
