/*
 * Shows a failure message with an alert icon and a retry button on a rounded panel. The
 * constructor builds the row once, then calls refreshTexts and refreshStyle for the first label
 * and colours; the scope follower calls them again later. The background is not stored: painting
 * reads the theme each time.
 */
#include "features/studio/studio_inline_error.h"

#include "core/strings/app_strings.h"
#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "platform/controls/lucide_glyphs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {

// Falls back to the plain error colour when the theme sets no container; ink falls back on its own
// in the same way.
QColor container(const VantleColorScheme &scheme)
{
    return scheme.errorContainer.isValid() ? scheme.errorContainer : scheme.error;
}

QColor ink(const VantleColorScheme &scheme)
{
    return scheme.onErrorContainer.isValid() ? scheme.onErrorContainer : scheme.onError;
}

} // namespace

StudioInlineError::StudioInlineError(QString message, std::function<void()> retry, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"studio-inline-error"_s);
    m_icon = new QLabel(this);
    m_icon->setFixedSize(20, 20);
    m_message = new QLabel(message, this);
    // Markup in a message, such as "<b>", is shown as typed.
    m_message->setTextFormat(Qt::PlainText);
    m_message->setWordWrap(true);
    m_retry = new QPushButton(this);
    m_retry->setObjectName(u"studio-inline-error-retry"_s);
    m_retry->setProperty("variant", u"text"_s);
    // An empty retry is allowed; the click then does nothing.
    connect(m_retry, &QPushButton::clicked, this, [retry = std::move(retry)] {
        if (retry)
            retry();
    });
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 10, 8, 10);
    row->setSpacing(12);
    row->addWidget(m_icon, 0, Qt::AlignVCenter);
    row->addWidget(m_message, 1);
    row->addWidget(m_retry, 0, Qt::AlignVCenter);
    refreshTexts();
    refreshStyle();
}

QString StudioInlineError::message() const
{
    return m_message->text();
}

void StudioInlineError::refreshTexts()
{
    m_retry->setText(strings(this).retryLabel());
}

void StudioInlineError::refreshStyle()
{
    const VantleColorScheme &scheme = ThemeScope::of(this).scheme;
    // The pixmap has its colour baked in, so a theme change needs a new one.
    m_icon->setPixmap(LucideGlyphs::icon(LucideGlyphs::kAlert, 20, ink(scheme)).pixmap(20, 20));
    // The theme's style sheet colours every label; this one sits on the error container.
    m_message->setStyleSheet(u"color: %1;"_s.arg(ink(scheme).name()));
    // Needed because paintEvent picks up the new background only when it runs.
    update();
}

void StudioInlineError::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(container(ThemeScope::of(this).scheme));
    painter.drawRoundedRect(QRectF(rect()), 12, 12);
}
