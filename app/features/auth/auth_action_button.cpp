/*
 * Switches a button between its idle label with a glyph and its busy label with a spinner. The
 * animation only supplies an angle: each step stores it in m_angle and calls refresh, which builds
 * a new icon. setBusy leaves the enabled state alone.
 */
#include "features/auth/auth_action_button.h"

#include "core/theme/theme_scope.h"
#include "platform/controls/control_icons.h"
#include "platform/reduced_motion.h"

#include <QVariantAnimation>

namespace {

constexpr qreal kSpinnerStroke = 2;
constexpr int kSpinnerIndicator = 16;

} // namespace

AuthActionButton::AuthActionButton(AuthGlyphs::Glyph glyph, QWidget *parent)
    : QPushButton(parent), m_glyph(glyph), m_spin(new QVariantAnimation(this))
{
    setIconSize(QSize(kIconSize, kIconSize));
    // One turn takes 1000 ms, so 250 ms stands at 90 degrees. The loop count of -1 repeats it
    // until stop is called.
    m_spin->setStartValue(0);
    m_spin->setEndValue(360);
    m_spin->setDuration(1000);
    m_spin->setLoopCount(-1);
    connect(m_spin, &QVariantAnimation::valueChanged, this, [this](const QVariant &angle) {
        m_angle = angle.toInt();
        refresh();
    });
    refresh();
}

void AuthActionButton::setLabels(const QString &idle, const QString &busy)
{
    m_idle = idle;
    m_busyLabel = busy;
    refresh();
}

void AuthActionButton::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    // With reduced motion the spinner icon still appears but stands still. No angle steps arrive
    // then, so the refresh below is what changes the label and icon.
    if (busy && !ReducedMotion::instance().isReduced())
        m_spin->start();
    else
        m_spin->stop();
    refresh();
}

void AuthActionButton::refresh()
{
    const VantleAppTheme &theme = ThemeScope::of(this);
    const QColor foreground = theme.components.filledButton.foreground;
    setText(m_busy ? m_busyLabel : m_idle);
    if (m_busy) {
        setIcon(ControlIcons::spinnerIcon(kIconSize,
                                          kSpinnerIndicator,
                                          theme.colors.textDisabled,
                                          kSpinnerStroke,
                                          m_angle,
                                          devicePixelRatioF()));
    } else {
        setIcon(AuthGlyphs::icon(
            m_glyph, kIconSize, foreground, theme.colors.textDisabled, devicePixelRatioF()));
    }
}
