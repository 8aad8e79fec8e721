/*
 * Frames a card's content and actions and tracks the two things that shape its look: activity and
 * the logo's accent. Pointer and focus changes meet in activeChanged(), which moves the accent
 * bar, while followLogo() clears the accent and starts an analysis that fills it in later. Both
 * paths, and style changes, end in lookChanged(), after which look() gives the current state. The
 * bar reads its progress and colour back from the card when it paints.
 */
#include "features/marketplace/lineup/marketplace_lineup_card.h"

#include "features/marketplace/lineup/marketplace_lineup_accessible.h"
#include "features/marketplace/lineup/marketplace_lineup_look_follower.h"
#include "features/marketplace/lineup/marketplace_logo_accent.h"

#include "core/detached_task.h"
#include "core/theme/theme_scope.h"
#include "core/theme/vantle_app_theme.h"
#include "platform/reduced_motion.h"
#include "platform/scope_follower.h"

#include <QApplication>
#include <QEasingCurve>
#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>

using namespace Qt::StringLiterals;

namespace {

constexpr int kBarHeight = 4;
constexpr int kBarDurationMs = 200;

} // namespace

// The accent bar: over the content, along the top edge, growing from the start side. It takes
// no pointer events.
class MarketplaceLineupCard::AccentBar : public QWidget
{
public:
    explicit AccentBar(MarketplaceLineupCard *card) : QWidget(card), m_card(card)
    {
        // The bar lies over the content, so without this it would take clicks and hover meant for
        // the widgets below it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setObjectName(u"marketplace-lineup-accent-bar"_s);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const qreal width = this->width() * m_card->barProgress();
        if (width <= 0)
            return;
        QPainter painter(this);
        // Right-to-left layouts grow from the right: a 300-pixel bar at progress 0.25 is 75 wide
        // and starts at 225.
        const qreal left = layoutDirection() == Qt::RightToLeft ? this->width() - width : 0;
        painter.fillRect(QRectF(left, 0, width, height()), m_card->look().accent);
    }

private:
    MarketplaceLineupCard *m_card;
};

MarketplaceLineupCard::MarketplaceLineupCard(std::optional<CachedNetworkImageProvider> logo,
                                             QWidget *content,
                                             QWidget *actions,
                                             QWidget *parent)
    : QWidget(parent)
{
    MarketplaceLineupAccessible::install();
    setObjectName(u"marketplace-lineup-card"_s);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
    auto *column = new QVBoxLayout(this);
    // The outline is painted inside these margins, so children never cover it.
    column->setContentsMargins(1, 1, 1, 1);
    column->setSpacing(0);
    if (content != nullptr)
        column->addWidget(content);
    // The stretch takes spare height, so actions stay at the bottom when the card is taller than
    // its content.
    column->addStretch(1);
    if (actions != nullptr)
        column->addWidget(actions);

    // Made before the style follower and followLogo(), because refreshStyle() and followLogo()
    // both update m_bar.
    m_bar = new AccentBar(this);
    m_barAnimation = new QVariantAnimation(this);
    m_barAnimation->setDuration(kBarDurationMs);
    m_barAnimation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_barAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_barProgress = value.toReal();
        m_bar->update();
    });
    // Focus events go to the focused child, not to the card, so the card watches focus across the
    // whole application.
    connect(qApp, &QApplication::focusChanged, this, [this]() { followFocus(); });
    m_scopes =
        std::make_unique<ScopeFollower>(this, ScopeFollower::style([this]() { refreshStyle(); }));
    m_logo = std::move(logo);
    followLogo();
    // The pieces were made before they were put here.
    for (MarketplaceLineupLookFollower *follower : findChildren<MarketplaceLineupLookFollower *>())
        follower->attach();
}

MarketplaceLineupCard::~MarketplaceLineupCard() = default;

MarketplaceLineupLook MarketplaceLineupCard::look() const
{
    const VantleAppTheme &theme = ThemeScope::of(this);
    // Until the logo has been analysed, or when it gives no colour, the theme's onSurfaceVariant
    // stands in as the accent.
    const QColor accent = m_accent.value_or(theme.scheme.onSurfaceVariant);
    return {.active = isActive(),
            .accent = accent,
            .onAccent = MarketplaceLineupLook::onAccentFor(accent),
            .logo = m_logo,
            .inCard = true};
}

void MarketplaceLineupCard::setLogo(std::optional<CachedNetworkImageProvider> logo)
{
    // Returning early keeps the accent and any analysis still running for the same logo.
    if (m_logo == logo)
        return;
    m_logo = std::move(logo);
    followLogo();
    // The pieces were made before they were put here.
    for (MarketplaceLineupLookFollower *follower : findChildren<MarketplaceLineupLookFollower *>())
        follower->attach();
}

void MarketplaceLineupCard::followLogo()
{
    // The old accent belongs to the previous logo, so it is dropped before the new analysis starts
    // and the fallback shows meanwhile.
    m_accent.reset();
    // Taken even when there is no new logo, so that an analysis still running for the old one
    // cannot set its accent later.
    TaskOwner::Ticket ticket = m_tasks.supersede(u"logo");
    if (m_logo)
        runDetached(analyseLogo(*m_logo, std::move(ticket)), u"lineup logo accent"_s);
    m_bar->update();
    Q_EMIT lookChanged();
}

QCoro::Task<> MarketplaceLineupCard::analyseLogo(CachedNetworkImageProvider logo,
                                                 TaskOwner::Ticket ticket)
{
    QImage image;
    try {
        QCoro::Task<QImage> resolving = logo.resolve();
        image = co_await std::move(resolving);
    } catch (...) {
        // A logo that fails to load leaves the fallback accent; the tile shows its plate.
        co_return;
    }
    // The logo may have been replaced during the load; a stale result must not overwrite the
    // accent of the newer one.
    if (!ticket.isCurrent())
        co_return;
    const std::optional<QColor> accent = marketplaceLogoAccent(image);
    // No usable colour leaves m_accent empty, and as the look has not changed, no signal is sent.
    if (!accent)
        co_return;
    m_accent = accent;
    m_bar->update();
    Q_EMIT lookChanged();
}

void MarketplaceLineupCard::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    setHovered(true);
}

void MarketplaceLineupCard::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    setHovered(false);
}

void MarketplaceLineupCard::setHovered(bool hovered)
{
    if (m_hovered == hovered)
        return;
    // Hover is one of two reasons to be active. If focus is inside when the pointer leaves, the
    // card stays active and the bar does not move.
    const bool wasActive = isActive();
    m_hovered = hovered;
    if (wasActive != isActive())
        activeChanged();
}

void MarketplaceLineupCard::followFocus()
{
    QWidget *focused = QApplication::focusWidget();
    // isAncestorOf() excludes the card itself, which takes no focus anyway. With no focused
    // widget, as when the application loses focus, this is false.
    const bool within = focused != nullptr && isAncestorOf(focused);
    if (within == m_focusWithin)
        return;
    const bool wasActive = isActive();
    m_focusWithin = within;
    if (wasActive != isActive())
        activeChanged();
}

// Called after m_hovered or m_focusWithin has been updated, and just when isActive() has flipped.
void MarketplaceLineupCard::activeChanged()
{
    const qreal target = isActive() ? 1.0 : 0.0;
    m_barAnimation->stop();
    // With reduced motion, or while hidden, the bar jumps straight to its end state.
    if (ReducedMotion::instance().isReduced() || !isVisible()) {
        m_barProgress = target;
        m_bar->update();
    } else {
        // Starting from the current progress avoids a jump on reversal: a pointer that leaves at
        // 0.4 runs the bar from 0.4 to 0.
        m_barAnimation->setStartValue(m_barProgress);
        m_barAnimation->setEndValue(target);
        m_barAnimation->start();
    }
    // Sent as the change begins, so pieces that follow the look can animate alongside the bar.
    Q_EMIT lookChanged();
}

void MarketplaceLineupCard::refreshStyle()
{
    update();
    m_bar->update();
    Q_EMIT lookChanged();
}

bool MarketplaceLineupCard::hasHeightForWidth() const
{
    return layout()->hasHeightForWidth();
}

int MarketplaceLineupCard::heightForWidth(int width) const
{
    // Asks the layout, since wrapped content may need more height at a smaller width; the total
    // includes the one-pixel margins.
    if (layout()->hasHeightForWidth())
        return layout()->totalHeightForWidth(width);
    return layout()->totalSizeHint().height();
}

void MarketplaceLineupCard::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The bar is not in the layout, so it is placed by hand and raised above the laid-out
    // children.
    m_bar->setGeometry(0, 0, width(), kBarHeight);
    m_bar->raise();
}

void MarketplaceLineupCard::paintEvent(QPaintEvent *)
{
    const VantleAppTheme &theme = ThemeScope::of(this);
    QPainter painter(this);
    painter.fillRect(rect(), theme.scheme.surfaceContainerLow);
    painter.setPen(QPen(theme.scheme.outlineVariant, 1));
    painter.setBrush(Qt::NoBrush);
    // A one-pixel pen is centred on its path, so the half-pixel inset puts the stroke exactly on
    // the outermost pixels, inside the layout's margins.
    painter.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}
