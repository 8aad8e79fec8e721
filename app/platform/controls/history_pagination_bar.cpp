/*
 * Keeps two buttons, a page label and a spinner in step with four values: the page, the two can-go
 * flags and loading. A setter stores its value and, only on a change, calls refresh(), which sets
 * texts and enabled states, starts or stops the animation and redraws both icons. While the
 * animation runs, its ticks take the shorter path through refreshForwardIcon() alone. Clicks leave
 * as backRequested() and forwardRequested(); the page number stays as it is until the owner calls
 * setPage().
 */
#include "platform/controls/history_pagination_bar.h"

#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "core/theme/vantle_tokens.h"
#include "platform/controls/control_icons.h"
#include "platform/platform_texts.h"
#include "platform/reduced_motion.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVariantAnimation>

#include <utility>

using namespace Qt::StringLiterals;
using namespace VantleToken;

namespace {

constexpr int kIconSize = VantleScale::kSpace20;
// The spinner sits inside an icon of kIconSize, so the forward button's icon area stays the same
// size when loading begins or ends.
constexpr int kSpinnerSize = VantleScale::kSpace16;
constexpr qreal kSpinnerStroke = 2;
constexpr int kSpinnerTurnMs = 1000;

} // namespace

HistoryPaginationBar::HistoryPaginationBar(QWidget *parent)
    : QWidget(parent)
    , m_back(new QPushButton(this))
    , m_pageLabel(new QLabel(this))
    , m_forward(new QPushButton(this))
    , m_spinner(new QVariantAnimation(this))
{
    for (QPushButton *button : {m_back, m_forward}) {
        button->setProperty("variant", u"outlined"_s);
        button->setIconSize(QSize(kIconSize, kIconSize));
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    // Qt draws the icon before the text: the forward button needs it after.
    m_forward->setLayoutDirection(layoutDirection() == Qt::LeftToRight ? Qt::RightToLeft
                                                                       : Qt::LeftToRight);
    m_pageLabel->setAlignment(Qt::AlignCenter);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kPaddingM);
    layout->addWidget(m_back, 1);
    layout->addWidget(m_pageLabel);
    layout->addWidget(m_forward, 1);

    m_spinner->setStartValue(0);
    // Degrees of the arc's start angle, running evenly over one turn: 250 ms in, the angle is 90.
    // 360 looks the same as 0, so the loop has no visible jump.
    m_spinner->setEndValue(360);
    m_spinner->setDuration(kSpinnerTurnMs);
    // -1 repeats until stop() is called, which updateSpinnerAnimation() does.
    m_spinner->setLoopCount(-1);
    connect(m_spinner, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_spinnerAngle = value.toInt();
        refreshForwardIcon();
    });

    // A disabled button emits no clicked() for the user's clicks, so neither request goes out that
    // way while loading.
    connect(m_back, &QPushButton::clicked, this, &HistoryPaginationBar::backRequested);
    connect(m_forward, &QPushButton::clicked, this, &HistoryPaginationBar::forwardRequested);
    refresh();
}

HistoryPaginationBar::~HistoryPaginationBar() = default;

void HistoryPaginationBar::setPage(int page)
{
    // std::exchange stores the new value and returns the old one, so a repeated value costs no
    // refresh and refresh() already sees the new state.
    if (std::exchange(m_page, page) != page)
        refresh();
}

void HistoryPaginationBar::setCanGoBack(bool canGoBack)
{
    if (std::exchange(m_canGoBack, canGoBack) != canGoBack)
        refresh();
}

void HistoryPaginationBar::setCanGoForward(bool canGoForward)
{
    if (std::exchange(m_canGoForward, canGoForward) != canGoForward)
        refresh();
}

void HistoryPaginationBar::setLoading(bool loading)
{
    if (std::exchange(m_loading, loading) != loading)
        refresh();
}

void HistoryPaginationBar::setBackKey(const QString &key)
{
    m_back->setObjectName(key);
}

void HistoryPaginationBar::setForwardKey(const QString &key)
{
    m_forward->setObjectName(key);
}

QString HistoryPaginationBar::pageText() const
{
    return strings(this).historyPage(m_page);
}

void HistoryPaginationBar::refresh()
{
    const PlatformTexts texts = PlatformTexts::of(this);
    m_back->setText(texts.historyPreviousPageLabel());
    m_forward->setText(texts.historyNextPageLabel());
    m_pageLabel->setText(pageText());
    m_back->setEnabled(m_canGoBack && !m_loading);
    m_forward->setEnabled(m_canGoForward && !m_loading);
    updateSpinnerAnimation();
    refreshIcons();
}

void HistoryPaginationBar::refreshIcons()
{
    const VantleAppTheme &theme = ThemeScope::of(this);
    const QColor foreground = theme.components.outlinedButton.foreground;
    const QColor disabled = theme.colors.textDisabled;
    const qreal ratio = devicePixelRatioF();
    m_back->setIcon(ControlIcons::icon(
        ControlIcons::Glyph::chevronLeft, kIconSize, foreground, disabled, ratio));
    refreshForwardIcon();
}

// Kept apart from the back icon because an animation tick changes only this one.
void HistoryPaginationBar::refreshForwardIcon()
{
    const VantleAppTheme &theme = ThemeScope::of(this);
    const qreal ratio = devicePixelRatioF();
    if (m_loading) {
        // The button is disabled while loading; a spinner icon that is the same in every mode
        // keeps the progress colour instead of turning grey.
        m_forward->setIcon(ControlIcons::spinnerIcon(kIconSize,
                                                     kSpinnerSize,
                                                     theme.components.progress.color,
                                                     kSpinnerStroke,
                                                     m_spinnerAngle,
                                                     ratio));
    } else {
        m_forward->setIcon(ControlIcons::icon(ControlIcons::Glyph::chevronRight,
                                              kIconSize,
                                              theme.components.outlinedButton.foreground,
                                              theme.colors.textDisabled,
                                              ratio));
    }
}

// The indicator turns only while it can be seen; with reduced motion it stands still.
void HistoryPaginationBar::updateSpinnerAnimation()
{
    // With reduced motion the spinner icon still shows, drawn at the angle last stored, which is 0
    // if it has never turned.
    const bool turning = m_loading && isVisible() && !ReducedMotion::instance().isReduced();
    if (turning && m_spinner->state() != QAbstractAnimation::Running)
        m_spinner->start();
    else if (!turning)
        m_spinner->stop();
}

// After hide(), isVisible() is already false when this event arrives, so updateSpinnerAnimation()
// stops the animation and its redraws.
void HistoryPaginationBar::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    updateSpinnerAnimation();
}
