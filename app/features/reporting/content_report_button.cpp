/*
 * Draws the flag button and runs one report flow per press. A press fills a ContentReportFlow and
 * hands it to a detached coroutine; the flow's start callback makes the button busy, and the end
 * of the coroutine, normal or by exception, frees it. Busy also means disabled, and the resulting
 * EnabledChange event leads through changeEvent back to refresh, which rebuilds the label and both
 * icon states from the scopes around the button. The button may be destroyed while the flow waits,
 * so the callbacks and the coroutine's end reach it through a QPointer.
 */
#include "features/reporting/content_report_button.h"

#include "core/detached_task.h"
#include "core/theme/theme_scope.h"
#include "core/theme/vantle_tokens.h"
#include "features/reporting/content_report_flow.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace {

// A flag on its pole, drawn in color inside a square of size.
QPixmap flagPixmap(int size, const QColor &color, qreal devicePixelRatio)
{
    // The pixmap is sized in device pixels while the drawing stays in logical ones: size 20 at
    // ratio 2 gives 40 by 40 pixels, and the pen of 1.6 units covers 3.2 of them.
    QPixmap pixmap(QSize(size, size) * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal unit = size / 20.0;
    QPen pen(color, 1.6 * unit, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.drawLine(QPointF(5 * unit, 3 * unit), QPointF(5 * unit, 17.5 * unit));
    QPainterPath flag;
    flag.moveTo(5 * unit, 3.5 * unit);
    flag.cubicTo(8 * unit, 2 * unit, 11 * unit, 5.5 * unit, 15.5 * unit, 3.5 * unit);
    flag.lineTo(15.5 * unit, 11 * unit);
    flag.cubicTo(11 * unit, 13 * unit, 8 * unit, 9.5 * unit, 5 * unit, 11 * unit);
    painter.drawPath(flag);
    return pixmap;
}

} // namespace

ContentReportButton::ContentReportButton(TargetBuilder targetBuilder,
                                         std::function<void()> onReported,
                                         QWidget *parent)
    : QToolButton(parent)
    , m_targetBuilder(std::move(targetBuilder))
    , m_onReported(std::move(onReported))
{
    setObjectName(u"content-report-button"_s);
    setAutoRaise(true);
    setIconSize(QSize(kIconSize, kIconSize));
    setMinimumSize(VantleToken::kControlHeight, VantleToken::kControlHeight);
    connect(this, &QToolButton::clicked, this, &ContentReportButton::startReport);
    refresh();
}

void ContentReportButton::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::EnabledChange)
        refresh();
    QToolButton::changeEvent(event);
}

void ContentReportButton::refresh()
{
    const QString tip = contentReportActionLabel(this);
    setToolTip(tip);
    setAccessibleName(tip);
    const VantleAppTheme &theme = ThemeScope::of(this);
    QIcon icon;
    icon.addPixmap(
        flagPixmap(kIconSize, theme.components.iconButton.foreground, devicePixelRatioF()),
        QIcon::Normal);
    icon.addPixmap(flagPixmap(kIconSize, theme.colors.textDisabled, devicePixelRatioF()),
                   QIcon::Disabled);
    setIcon(icon);
}

void ContentReportButton::setBusy(bool busy)
{
    m_busy = busy;
    setEnabled(!busy);
}

void ContentReportButton::startReport()
{
    if (m_busy)
        return;
    const QPointer<ContentReportButton> self(this);
    ContentReportFlow flow;
    flow.targetBuilder = m_targetBuilder;
    flow.onStarted = [self] {
        if (self)
            self->setBusy(true);
    };
    // The flow calls this after hiding the item, by which time the button may be gone along with
    // it; m_onReported is then not called.
    flow.onReported = [self] {
        if (self && self->m_onReported)
            self->m_onReported();
    };
    QWidget *context = this;
    // The lambda captures nothing on purpose: a coroutine copies its parameters into its own
    // frame, whereas captures would stay in the temporary lambda object and dangle after the first
    // suspension.
    runDetached(
        [](QPointer<ContentReportButton> button,
           QWidget *context,
           ContentReportFlow flow) -> QCoro::Task<> {
            try {
                QCoro::Task<bool> running = runContentReportFlow(context, std::move(flow));
                co_await std::move(running);
            } catch (...) {
                if (button)
                    button->setBusy(false);
                throw;
            }
            if (button)
                button->setBusy(false);
        }(self, context, std::move(flow)),
        u"content report"_s);
}
