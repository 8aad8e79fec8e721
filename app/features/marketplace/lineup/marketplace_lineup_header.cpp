/*
 * Shows a number badge, painted by the widget itself, beside a category text held by a child
 * label. The badge's rectangle follows from the theme font and the layout direction, and elide()
 * gives the label the room that remains. A theme change goes through refreshStyle(), which also
 * redoes the label's geometry, while a change of the card's look only needs a repaint.
 */
#include "features/marketplace/lineup/marketplace_lineup_header.h"

#include "features/marketplace/lineup/marketplace_lineup_look.h"
#include "features/marketplace/lineup/marketplace_lineup_look_follower.h"

#include "core/theme/theme_scope.h"
#include "core/theme/vantle_app_theme.h"
#include "platform/scope_follower.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPainter>

using namespace Qt::StringLiterals;

namespace {

constexpr int kPaddingX = 16;
constexpr int kPaddingY = 12;
constexpr int kGap = 12;
constexpr int kBadgePaddingX = 8;
constexpr int kBadgePaddingY = 4;

} // namespace

MarketplaceLineupHeader::MarketplaceLineupHeader(qint64 index, QString category, QWidget *parent)
    : QWidget(parent), m_badge(badgeText(index)), m_category(category.toUpper())
{
    setObjectName(u"marketplace-lineup-header"_s);
    m_categoryLabel = new QLabel(this);
    m_categoryLabel->setObjectName(u"marketplace-lineup-category"_s);
    m_categoryLabel->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
    // The label may show a shortened text, so the full category stays available as tooltip and
    // accessible name.
    m_categoryLabel->setToolTip(m_category);
    m_categoryLabel->setAccessibleName(m_category);
    m_scopes =
        std::make_unique<ScopeFollower>(this, ScopeFollower::style([this]() { refreshStyle(); }));
    // Needs the label made above, and gives it its font, colour and first geometry.
    refreshStyle();
    m_look = new MarketplaceLineupLookFollower(this, [this]() { update(); });
}

MarketplaceLineupHeader::~MarketplaceLineupHeader() = default;

QString MarketplaceLineupHeader::badgeText(qint64 index)
{
    // Pads with zeros but never cuts: index 0 gives 01, 9 gives 10 and 99 gives 100.
    return u"%1"_s.arg(index + 1, 2, 10, QLatin1Char('0'));
}

void MarketplaceLineupHeader::refreshStyle()
{
    const VantleAppTheme &theme = ThemeScope::of(this);
    m_categoryLabel->setFont(theme.textTheme.labelMedium.font());
    QPalette palette = m_categoryLabel->palette();
    palette.setColor(QPalette::WindowText, theme.scheme.onSurfaceVariant);
    m_categoryLabel->setPalette(palette);
    updateGeometry();
    // Has to follow setFont, as the text is shortened with the metrics of the label's own font.
    elide();
    update();
}

QRect MarketplaceLineupHeader::badgeRect() const
{
    // Must be the font paintEvent() draws with, or the number would not fit its badge.
    const QFontMetrics metrics(ThemeScope::of(this).textTheme.labelMedium.font());
    const int width = metrics.horizontalAdvance(m_badge) + 2 * kBadgePaddingX;
    const int height = metrics.height() + 2 * kBadgePaddingY;
    const int x =
        layoutDirection() == Qt::RightToLeft ? this->width() - kPaddingX - width : kPaddingX;
    return {x, (this->height() - height) / 2, width, height};
}

QSize MarketplaceLineupHeader::sizeHint() const
{
    const QFontMetrics metrics(ThemeScope::of(this).textTheme.labelMedium.font());
    return {200, metrics.height() + 2 * kBadgePaddingY + 2 * kPaddingY};
}

void MarketplaceLineupHeader::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    elide();
}

void MarketplaceLineupHeader::elide()
{
    const QRect badge = badgeRect();
    const int start = badge.width() + kPaddingX + kGap;
    // With a width of 300 and a badge of 34, start is 62 and 300 - 62 - 16 = 222 remain. Right to
    // left the label then covers 16 to 238 and the badge begins at 250, again 12 apart. A header
    // too narrow for both leaves 0, not a negative width.
    const int available = std::max(0, width() - start - kPaddingX);
    const int left = layoutDirection() == Qt::RightToLeft ? kPaddingX : start;
    m_categoryLabel->setGeometry(left, 0, available, height());
    m_categoryLabel->setText(
        QFontMetrics(m_categoryLabel->font()).elidedText(m_category, Qt::ElideRight, available));
}

// | 16 | badge (8 / 4 padding) | 12 | CATEGORY, end-aligned | 16 |, 12 above and below.
void MarketplaceLineupHeader::paintEvent(QPaintEvent *)
{
    const VantleAppTheme &theme = ThemeScope::of(this);
    // Read afresh at each paint, so the follower's update() is enough to pick up a new accent.
    const MarketplaceLineupLook look = MarketplaceLineupLook::of(this);
    const QColor background = look.inCard ? look.accent : theme.scheme.primaryContainer;
    const QColor text = look.inCard ? look.onAccent : theme.scheme.onPrimaryContainer;
    QPainter painter(this);
    const QRect badge = badgeRect();
    painter.fillRect(badge, background);
    painter.setPen(text);
    painter.setFont(theme.textTheme.labelMedium.font());
    painter.drawText(badge, Qt::AlignCenter, m_badge);
}
