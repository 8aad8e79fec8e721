/*
 * Shows one line of text that arrives from a shared asynchronous task. The constructor hides the
 * widget and starts load(), which awaits the task, stores the text, makes the widget visible and
 * emits loaded(). Measuring and painting both go through textStyle() and the text scale in force
 * around the widget, so the size asked for matches the text drawn.
 */
#include "platform/controls/app_version_label.h"

#include "core/detached_task.h"
#include "core/theme/theme_scope.h"
#include "core/theme/vantle_text_scale_boundary.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPointer>

#include <utility>

using namespace Qt::StringLiterals;

AppVersionLabel::AppVersionLabel(SharedTask<AppVersionInfo> versionInfo, QWidget *parent)
    : QWidget(parent)
{
    // Hidden rather than empty, so that a layout gives it no room and no spacing meanwhile.
    setVisible(false);
    // A task that is not valid starts no load, and the label then stays hidden.
    if (versionInfo.isValid())
        runDetached(load(std::move(versionInfo)), u"app version label"_s);
}

QCoro::Task<> AppVersionLabel::load(SharedTask<AppVersionInfo> versionInfo)
{
    // The label may be destroyed while the coroutine waits. This guarded pointer turns null then,
    // and has to be checked after the wait before a member is touched.
    const QPointer<AppVersionLabel> self(this);
    AppVersionInfo info;
    try {
        info = co_await versionInfo;
    } catch (...) {
        // Without version information the label simply stays away.
        co_return;
    }
    if (!self)
        co_return;
    m_text = info.displayLabel();
    if (m_text.isEmpty())
        co_return;
    setAccessibleName(m_text);
    updateGeometry();
    // Showing a label without a parent would open it as a window of its own. Clearing the
    // attribute undoes the mark left by setVisible(false) in the constructor, so a later parent
    // can show it along with its other children.
    if (isWindow()) {
        // Not yet placed: the layout that takes it in shows it.
        setAttribute(Qt::WA_WState_ExplicitShowHide, false);
    } else {
        setVisible(true);
    }
    Q_EMIT loaded();
}

void AppVersionLabel::setAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment;
    update();
}

void AppVersionLabel::setTextStyle(TextStyleFor style)
{
    m_style = std::move(style);
    updateGeometry();
    update();
}

VantleTextStyle AppVersionLabel::textStyle() const
{
    const VantleAppTheme &theme = ThemeScope::of(this);
    if (m_style)
        return m_style(theme);
    return theme.textTheme.bodySmall.withColor(theme.colors.textMuted);
}

QSize AppVersionLabel::sizeHint() const
{
    if (m_text.isEmpty())
        return {0, 0};
    const VantleTextStyle style = textStyle();
    const qreal scale = VantleTextScaleBoundary::of(this);
    const QFontMetricsF metrics(style.font(scale));
    // Rounded up, since a fraction of a pixel cut off would clip the last glyph.
    return {qCeil(metrics.horizontalAdvance(m_text)), qCeil(style.lineHeightPixels(scale))};
}

QSize AppVersionLabel::minimumSizeHint() const
{
    return sizeHint();
}

void AppVersionLabel::paintEvent(QPaintEvent *)
{
    if (m_text.isEmpty())
        return;
    const VantleTextStyle style = textStyle();
    QPainter painter(this);
    painter.setFont(style.font(VantleTextScaleBoundary::of(this)));
    painter.setPen(style.color);
    painter.drawText(rect(), int(m_alignment), m_text);
}
