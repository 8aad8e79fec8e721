/*
 * Runs the looping animation behind the launch mark and reports the first painted frame to the
 * host. Each animation step only asks the logo view for a repaint; the view then fetches a fresh
 * painter from logoPainter(), which reads the current value. The page itself paints the
 * background, and its first paint event queues the notice, which a detached coroutine sends. Two
 * flags keep the later paints from queueing or sending it again.
 */
#include "shell/launch/launch_animation_page.h"

#include "core/detached_task.h"
#include "core/method_channel.h"
#include "core/missing_handler_exception.h"
#include "core/platform_channel_exception.h"
#include "core/theme/theme_scope.h"
#include "platform/reduced_motion.h"

#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The painted mark, filling the page.
class LaunchLogoView : public QWidget
{
public:
    explicit LaunchLogoView(LaunchAnimationPage *page) : QWidget(page), m_page(page)
    {
        setObjectName(QStringLiteral("launch.animation.logo"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // Asks for the painter at paint time, so several updates merged into one paint show the
        // newest value.
        m_page->logoPainter().paint(painter, rect());
    }

private:
    LaunchAnimationPage *m_page;
};

// The pointer is taken by value, so the coroutine holds its own guarded copy and does not depend
// on the page staying alive.
QCoro::Task<> tellHost(QPointer<BinaryMessenger> messenger)
{
    if (!messenger)
        co_return;
    const MethodChannel channel(*messenger, LaunchAnimationPage::kChannel);
    try {
        QCoro::Task<EncodableValue> reply =
            channel.invokeMethod(LaunchAnimationPage::kFirstFrameMethod);
        co_await std::move(reply);
    } catch (const MissingHandlerException &) {
        // No host answers: its own fallback removes the placeholder.
    } catch (const PlatformChannelException &) {
    }
}

} // namespace

LaunchAnimationPage::LaunchAnimationPage(BinaryMessenger *messenger, QWidget *parent)
    : QWidget(parent), m_messenger(messenger)
{
    setObjectName(QStringLiteral("launch.animation.surface"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_logo = new LaunchLogoView(this);
    layout->addWidget(m_logo);

    m_controller.setStartValue(0.0);
    m_controller.setEndValue(1.0);
    m_controller.setDuration(int(kPeriod.count()));
    // -1 repeats until stopped.
    m_controller.setLoopCount(-1);
    connect(&m_controller, &QVariantAnimation::valueChanged, m_logo, [this] { m_logo->update(); });
    connect(&ReducedMotion::instance(), &ReducedMotion::changed, this, [this] { followMotion(); });
    // Comes last because it needs the logo and the configured animation; it also sets the initial
    // state, as the signal reports only later changes.
    followMotion();
}

BrandLogoPainter LaunchAnimationPage::logoPainter() const
{
    if (m_reduced)
        return BrandLogoPainter(1, 1);
    // The value rises evenly over the period: 275 ms into a loop of 1100 it is 0.25, a quarter
    // turn.
    return BrandLogoPainter(m_controller.currentValue().toReal(), 0);
}

bool LaunchAnimationPage::isAnimating() const
{
    return m_controller.state() == QAbstractAnimation::Running;
}

void LaunchAnimationPage::followMotion()
{
    m_reduced = ReducedMotion::instance().isReduced();
    if (m_reduced) {
        m_controller.stop();
        m_controller.setCurrentTime(m_controller.duration());
    } else if (!isAnimating()) {
        m_controller.start();
    }
    // The repaint is asked for explicitly, since a stopped animation sends no further steps and
    // logoPainter() now answers differently.
    m_logo->update();
}

void LaunchAnimationPage::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), ThemeScope::of(this).components.pageBackground);
    if (m_firstFrameSeen)
        return;
    m_firstFrameSeen = true;
    // After the frame is on screen, not while it is being drawn.
    QTimer::singleShot(0, this, [this] { notifyNativeFirstFrameReady(); });
}

void LaunchAnimationPage::notifyNativeFirstFrameReady()
{
    if (m_notified)
        return;
    // Set before sending, so hasNotifiedHost() means that the notice was attempted: it is also
    // true with a null messenger or after a failed call.
    m_notified = true;
    runDetached(tellHost(m_messenger), QStringLiteral("[launch] first frame"));
}
