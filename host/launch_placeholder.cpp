/*
 * Paints a cover with the brand mark over its parent and fades it out on dismiss() or when the
 * fallback timer runs out, whichever comes first. Both routes meet in dismiss(), whose animation
 * lowers m_opacity; paintEvent() draws with that value, and the widget deletes itself when the
 * fade ends.
 */
#include "launch_placeholder.h"

#include "brand_mark_painter.h"

#include <QEvent>
#include <QPainter>
#include <QVariantAnimation>

#include <utility>

LaunchPlaceholder::LaunchPlaceholder(QColor background,
                                     QWidget *parent,
                                     std::chrono::milliseconds fallback)
    : QWidget(parent), m_background(std::move(background))
{
    setObjectName(QStringLiteral("host-launch-placeholder"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    if (parent) {
        setGeometry(parent->rect());
        // Nothing here puts the widget in a layout, so it learns of a new parent size from the
        // parent's own resize events.
        parent->installEventFilter(this);
    }
    m_fallback.setSingleShot(true);
    m_fallback.setInterval(fallback);
    connect(&m_fallback, &QTimer::timeout, this, &LaunchPlaceholder::dismiss);
    m_fallback.start();
}

void LaunchPlaceholder::dismiss()
{
    // The timer and an explicit call can both get here; a second pass would start a second fade.
    if (m_dismissed)
        return;
    m_dismissed = true;
    m_fallback.stop();
    Q_EMIT dismissStarted();

    // The painter's opacity rather than an opacity effect, which renders the whole window
    // into a new pixmap on every frame of the fade.
    auto *fade = new QVariantAnimation(this);
    fade->setDuration(int(kFadeDuration.count()));
    fade->setStartValue(1.0);
    fade->setEndValue(0.0);
    connect(fade, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_opacity = value.toReal();
        update();
    });
    connect(fade, &QVariantAnimation::finished, this, [this] {
        hide();
        deleteLater();
    });
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

bool LaunchPlaceholder::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    // The base filter returns false, so the parent still handles its resize itself.
    return QWidget::eventFilter(watched, event);
}

void LaunchPlaceholder::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setOpacity(m_opacity);
    painter.fillRect(rect(), m_background);
    BrandMarkPainter::paint(painter, rect());
    // exchange() returns the old value: false on the first paint, true on the repaints of the
    // fade.
    if (!std::exchange(m_painted, true))
        Q_EMIT firstFramePainted();
}
