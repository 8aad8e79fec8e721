/*
 * Shows previous and next buttons around a page label and wraps them onto further lines when the
 * width is short. A click only reports the wanted page; the widget itself moves on when setPage()
 * is called. Texts and style are refreshed separately, but both can change the items' sizes, so
 * each ends by asking for new geometry and running arrange(), which also answers the
 * height-for-width questions.
 */
#include "features/marketplace/lineup/marketplace_lineup_pagination.h"

#include "features/marketplace/lineup/marketplace_lineup_glyphs.h"
#include "features/marketplace/texts/marketplace_texts.h"

#include "core/strings/app_strings.h"
#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "core/theme/vantle_app_theme.h"
#include "platform/scope_follower.h"

#include <QAccessible>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {

constexpr int kPadding = 16;
constexpr int kGap = 8;
constexpr int kLabelPadding = 8;
constexpr int kIcon = 18;

} // namespace

MarketplaceLineupPagination::MarketplaceLineupPagination(int page,
                                                         int pageCount,
                                                         PageChanged onPageChanged,
                                                         QWidget *parent)
    : QWidget(parent)
    , m_page(page)
    , m_pageCount(pageCount)
    , m_onPageChanged(std::move(onPageChanged))
{
    setObjectName(u"marketplace-lineup-pagination"_s);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // The height is fixed for a given width but grows when items wrap, so layouts have to ask
    // heightForWidth().
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    m_previous = new QPushButton(this);
    m_previous->setObjectName(u"marketplace-previous-page"_s);
    m_label = new QLabel(this);
    m_label->setObjectName(u"marketplace-page-indicator"_s);
    m_label->setContentsMargins(kLabelPadding, 0, kLabelPadding, 0);
    m_label->setAlignment(Qt::AlignCenter);
    m_next = new QPushButton(this);
    m_next->setObjectName(u"marketplace-next-page"_s);
    // The chevron follows the text.
    m_next->setLayoutDirection(layoutDirection() == Qt::RightToLeft ? Qt::LeftToRight
                                                                    : Qt::RightToLeft);
    connect(m_previous, &QPushButton::clicked, this, [this]() {
        // Pages count from 0. m_page stays as it is here, so a caller that ignores the request
        // leaves label and buttons right.
        if (m_page > 0 && m_onPageChanged)
            m_onPageChanged(m_page - 1);
    });
    connect(m_next, &QPushButton::clicked, this, [this]() {
        if (m_page < m_pageCount - 1 && m_onPageChanged)
            m_onPageChanged(m_page + 1);
    });
    m_scopes = std::make_unique<ScopeFollower>(
        this, ScopeFollower::each([this]() { refreshTexts(); }, [this]() { refreshStyle(); }));
    // Both need the buttons and the label to exist, as they fill them and then measure them.
    refreshTexts();
    refreshStyle();
}

MarketplaceLineupPagination::~MarketplaceLineupPagination() = default;

void MarketplaceLineupPagination::setPage(int page, int pageCount)
{
    if (page == m_page && pageCount == m_pageCount)
        return;
    m_page = page;
    m_pageCount = pageCount;
    refreshTexts();
}

void MarketplaceLineupPagination::refreshTexts()
{
    const MarketplaceTexts texts = MarketplaceTexts::of(this);
    m_previous->setText(texts.lineupPreviousPage());
    m_next->setText(texts.lineupNextPage());
    // The label counts from 1: page 0 of 5 is passed on as 1 and 5.
    const QString label = strings(this).marketplacePageLabel(m_page + 1, m_pageCount);
    // Compared before setText, so a refresh that leaves the label as it was announces nothing.
    const bool changed = m_label->text() != label;
    m_label->setText(label);
    m_label->setAccessibleName(label);
    m_previous->setEnabled(m_page > 0);
    // With a page count of 0 this is 0 < -1, so the button is disabled.
    m_next->setEnabled(m_page < m_pageCount - 1);
    // Qt 6.4 has no live regions: a name change is what screen readers announce.
    if (changed) {
        QAccessibleEvent event(m_label, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
    }
    updateGeometry();
    arrange(width(), true);
}

void MarketplaceLineupPagination::refreshStyle()
{
    const VantleAppTheme &theme = ThemeScope::of(this);
    m_label->setFont(theme.textTheme.labelLarge.font());
    QPalette palette = m_label->palette();
    palette.setColor(QPalette::WindowText, theme.scheme.onSurfaceVariant);
    m_label->setPalette(palette);
    const QColor iconColor = theme.scheme.primary;
    QColor disabled = theme.scheme.onSurface;
    disabled.setAlphaF(0.38);
    // The icons are made for the screen's current pixel ratio, in a normal and a disabled colour,
    // as they do not take up theme colours by themselves.
    const qreal ratio = devicePixelRatioF();
    const QList<GlyphIcon::Variant> variants = {{.color = iconColor},
                                                {.color = disabled, .mode = QIcon::Disabled}};
    m_previous->setIcon(
        GlyphIcon::icon(kIcon, ratio, variants, MarketplaceLineupGlyphs::chevronLeft(kIcon)));
    m_next->setIcon(
        GlyphIcon::icon(kIcon, ratio, variants, MarketplaceLineupGlyphs::chevronRight(kIcon)));
    m_previous->setIconSize({kIcon, kIcon});
    m_next->setIconSize({kIcon, kIcon});
    updateGeometry();
    arrange(width(), true);
    update();
}

// Fills lines greedily, then centres each one. With apply false it only computes the height, so a
// layout's question moves no child; sharing the code keeps that answer equal to the real
// arrangement.
int MarketplaceLineupPagination::arrange(int width, bool apply) const
{
    const QList<QWidget *> items = {m_previous, m_label, m_next};
    const int available = std::max(0, width - 2 * kPadding);
    QList<QList<QWidget *>> lines(1);
    int lineWidth = 0;
    for (QWidget *item : items) {
        const int itemWidth = item->sizeHint().width();
        // An item goes onto an empty line even if it is too wide, so no line stays empty. With
        // items of 120, 100 and 120 in a width of 360, 328 are available: the first two take 228,
        // and the third would make 356, so it wraps.
        if (!lines.last().isEmpty() && lineWidth + kGap + itemWidth > available) {
            lines.append(QList<QWidget *>());
            lineWidth = 0;
        }
        lineWidth += (lines.last().isEmpty() ? 0 : kGap) + itemWidth;
        lines.last().append(item);
    }
    int y = kPadding;
    const bool mirrored = layoutDirection() == Qt::RightToLeft;
    for (const QList<QWidget *> &line : lines) {
        int total = 0;
        int height = 0;
        for (QWidget *item : line) {
            total += item->sizeHint().width();
            height = std::max(height, item->sizeHint().height());
        }
        total += kGap * int(line.size() - 1);
        // The line of 228 starts at (360 - 228) / 2 = 66. An item wider than the widget gets a
        // negative x and sticks out equally on both sides.
        int x = (width - total) / 2;
        for (int i = 0; i < line.size(); ++i) {
            // Right to left reverses the order within a line; the lines themselves keep theirs
            // from top to bottom.
            QWidget *item = line.at(mirrored ? line.size() - 1 - i : i);
            const QSize hint = item->sizeHint();
            if (apply)
                item->setGeometry(x, y + (height - hint.height()) / 2, hint.width(), hint.height());
            x += hint.width() + kGap;
        }
        y += height + kGap;
    }
    // Takes off the gap added after the last line. Two lines of 32 give 16 + 32 + 8 + 32 = 88.
    return y - kGap;
}

bool MarketplaceLineupPagination::hasHeightForWidth() const
{
    return true;
}

int MarketplaceLineupPagination::heightForWidth(int width) const
{
    return arrange(width, false);
}

QSize MarketplaceLineupPagination::sizeHint() const
{
    // Exactly wide enough for one line: 120 + 100 + 120 + 16 + 32 = 388 leaves 356 available,
    // which the three items and two gaps fill without wrapping.
    const int width = m_previous->sizeHint().width() + m_label->sizeHint().width() +
                      m_next->sizeHint().width() + 2 * kGap + 2 * kPadding;
    return {width, heightForWidth(width)};
}

void MarketplaceLineupPagination::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    arrange(width(), true);
}

void MarketplaceLineupPagination::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // A 1-pixel rule along the top edge, inside the padding above the first line, so no item
    // covers it.
    painter.fillRect(QRect(0, 0, width(), 1), ThemeScope::of(this).scheme.outlineVariant);
}
