/*
 * Ties a widget's height to its width by an aspect ratio, fixing the height anew on each resize or
 * change of ratio, and paints the ground black behind its content.
 */
#include "features/developer/support/help_video_frame.h"

#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr double kDefaultAspect = 16.0 / 9.0;

// Zero, negative, infinite and not-a-number ratios, and those not strictly between 0.1 and 10,
// become 16:9, so m_aspect is a valid divisor.
double usable(double aspectRatio)
{
    return std::isfinite(aspectRatio) && aspectRatio > 0.1 && aspectRatio < 10 ? aspectRatio
                                                                               : kDefaultAspect;
}

} // namespace

HelpVideoFrame::HelpVideoFrame(QWidget *content, double aspectRatio, QWidget *parent)
    : QWidget(parent), m_aspect(usable(aspectRatio))
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (content)
        layout->addWidget(content);
    setFixedHeight(heightForWidth(sizeHint().width()));
}

void HelpVideoFrame::setAspectRatio(double aspectRatio)
{
    const double next = usable(aspectRatio);
    if (qFuzzyCompare(next, m_aspect))
        return;
    m_aspect = next;
    followWidth();
}

void HelpVideoFrame::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    followWidth();
}

void HelpVideoFrame::followWidth()
{
    const int height = heightForWidth(width());
    // Fixing the height can cause another resize event, which comes back here; the comparison ends
    // that loop. At 480 wide and 16:9 the height is 270.
    if (minimumHeight() != height || maximumHeight() != height)
        setFixedHeight(height);
}

int HelpVideoFrame::heightForWidth(int width) const
{
    return int(std::lround(width / m_aspect));
}

QSize HelpVideoFrame::sizeHint() const
{
    return {480, heightForWidth(480)};
}

void HelpVideoFrame::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
}
