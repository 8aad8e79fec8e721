#include "platform/controls/pull_to_refresh_indicator.h"

#include "core/theme/theme_scope.h"
#include "core/theme/vantle_tokens.h"
#include "platform/controls/circular_progress_indicator.h"

#include <QPainter>

#include <algorithm>

namespace {

// The arc of a full pull is as long as the spinner's, so the hand-over does not jump.
constexpr int kFullSweepDegrees = 270;
// The arc turns a little while it grows, as if wound up by the pull.
constexpr int kWindUpDegrees = 180;

} // namespace

const PullToRefreshIndicator::Style PullToRefreshIndicator::kStyle{
    .diameter = VantleToken::kCompactControlHeight,
    .spinnerSize = VantleScale::kSpace24,
    .shadowMargin = VantleToken::kPaddingXs,
    .strokeWidth = 2.5,
};

PullToRefreshIndicator::PullToRefreshIndicator(QWidget *parent)
    : QWidget(parent), m_spinner(new CircularProgressIndicator(this))
{
    setObjectName(QStringLiteral("pull-to-refresh-indicator"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedSize(sizeHint());
    m_spinner->setStrokeWidth(kStyle.strokeWidth);
    m_spinner->setFixedSize(kStyle.spinnerSize, kStyle.spinnerSize);
    const int offset = (width() - kStyle.spinnerSize) / 2;
    m_spinner->move(offset, offset);
    m_spinner->hide();
}

QSize PullToRefreshIndicator::sizeHint() const
{
    const int side = kStyle.diameter + 2 * kStyle.shadowMargin;
    return {side, side};
}

QRectF PullToRefreshIndicator::discRect() const
{
    const qreal margin = kStyle.shadowMargin;
    return QRectF(rect()).adjusted(margin, margin, -margin, -margin);
}

void PullToRefreshIndicator::setProgress(qreal progress)
{
    m_progress = std::clamp<qreal>(progress, 0, 1);
    update();
}

void PullToRefreshIndicator::setRefreshing(bool refreshing)
{
    m_refreshing = refreshing;
    m_spinner->setVisible(refreshing);
    update();
}

// +--------------------------+  shadowMargin on every side, the shadow falls into it
// |  .--------------------.  |
// |  |   disc: diameter    | |  surfaceRaised, strokeSubtle hairline
// |  |  [ spinnerSize ]    | |  the arc (pulling) or the spinner (refreshing), centred
// |  '--------------------'  |
// +--------------------------+
void PullToRefreshIndicator::paintEvent(QPaintEvent *)
{
    const VantleAppTheme &theme = ThemeScope::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    const QRectF disc = discRect();
    QColor shadow = theme.scheme.shadow;
    shadow.setAlphaF(VantleToken::kDisabledFillOpacity);
    painter.setPen(Qt::NoPen);
    painter.setBrush(shadow);
    painter.drawEllipse(disc.translated(0, 1).adjusted(-1, -1, 1, 1));

    painter.setPen(QPen(theme.colors.strokeSubtle, 1));
    painter.setBrush(theme.colors.surfaceRaised);
    painter.drawEllipse(disc.adjusted(0.5, 0.5, -0.5, -0.5));

    if (m_refreshing || m_progress <= 0)
        return;
    // Faint while short of the threshold, full once a release would refresh.
    QColor arc = theme.components.progress.color;
    if (m_progress < 1)
        arc.setAlphaF(VantleToken::kHintOpacity);
    QPen pen(arc, kStyle.strokeWidth);
    pen.setCapStyle(Qt::FlatCap);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    const qreal inset = (disc.width() - kStyle.spinnerSize) / 2 + kStyle.strokeWidth / 2;
    const QRectF box = disc.adjusted(inset, inset, -inset, -inset);
    const int start = -qRound(kWindUpDegrees * m_progress);
    const int sweep = -qRound(kFullSweepDegrees * m_progress);
    painter.drawArc(box, start * 16, sweep * 16);
}
