/*
 * Shows a scrim with a centred panel over its parent widget and reports a press of its button. It
 * only emits cancelled and neither hides nor deletes itself, which is left to whoever created it.
 * An event filter on the parent keeps it covering the whole area, and the layout then centres the
 * panel again.
 */
#include "browser_wait_dialog.h"

#include "host_texts.h"

#include "core/strings/app_strings.h"
#include "core/theme/vantle_app_theme.h"
#include "core/theme/vantle_tokens.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kPanelWidth = 360;

// Derives the brightness from the palette: a window colour of lightness 32 gives the dark theme,
// one of 240 the light one. The paint methods call it each time, so they follow a changed palette,
// while the title font is set once in the constructor.
VantleAppTheme themeOf(const QWidget *widget)
{
    const bool dark = widget->palette().color(QPalette::Window).lightness() < 128;
    return VantleAppTheme::standard(dark ? VantleBrightness::Dark : VantleBrightness::Light);
}

class Panel : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const VantleAppTheme theme = themeOf(this);
        painter.setPen(theme.scheme.outlineVariant);
        painter.setBrush(theme.scheme.surface);
        // The outline is 1 px wide and centred on the path; moved in by half a pixel it stays
        // sharp and isn't clipped at the edge.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5),
                                VantleToken::kRadiusL,
                                VantleToken::kRadiusL);
    }
};

} // namespace

// Builds the panel first and then lays it out over the parent. Without a parent there is nothing
// to cover or follow, so geometry and filter are skipped.
BrowserWaitDialog::BrowserWaitDialog(const AppStrings &strings, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("host-browser-wait"));
    const VantleAppTheme theme = themeOf(this);
    m_panel = new Panel(this);
    m_panel->setFixedWidth(kPanelWidth);
    auto *column = new QVBoxLayout(m_panel);
    column->setContentsMargins(VantleToken::kPaddingXl,
                               VantleToken::kPaddingXl,
                               VantleToken::kPaddingXl,
                               VantleToken::kPaddingXl);
    column->setSpacing(VantleToken::kPaddingM);
    const HostTexts texts(strings);
    auto *title = new QLabel(texts.browserSignInWaitingTitle(), m_panel);
    title->setObjectName(QStringLiteral("host-browser-wait-title"));
    title->setFont(theme.textTheme.titleMedium.font());
    column->addWidget(title);
    auto *message = new QLabel(texts.browserSignInWaitingMessage(), m_panel);
    // The panel's width is fixed, so a longer translation has to grow downwards.
    message->setWordWrap(true);
    message->setProperty("tone", QStringLiteral("muted"));
    column->addWidget(message);
    auto *cancel = new QPushButton(texts.browserSignInCancelLabel(), m_panel);
    cancel->setObjectName(QStringLiteral("host-browser-wait-cancel"));
    cancel->setProperty("variant", QStringLiteral("outlined"));
    cancel->setAccessibleName(cancel->text());
    connect(cancel, &QPushButton::clicked, this, &BrowserWaitDialog::cancelled);
    column->addWidget(cancel, 0, Qt::AlignRight);
    m_panel->adjustSize();

    auto *centre = new QVBoxLayout(this);
    centre->addWidget(m_panel, 0, Qt::AlignCenter);
    if (parent) {
        // The parent's rect starts at 0,0, which is what a child's geometry is measured from; its
        // geometry() would add the parent's own offset.
        setGeometry(parent->rect());
        parent->installEventFilter(this);
    }
    // Lets the keyboard reach Cancel without a click first.
    cancel->setFocus();
}

// By the time a resize event arrives the parent already has its new size, so rect() is current.
// The event is passed on, not consumed, because the parent has to handle it too.
bool BrowserWaitDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

void BrowserWaitDialog::paintEvent(QPaintEvent *)
{
    QColor scrim = themeOf(this).scheme.scrim;
    // Replaces whatever alpha the theme's scrim has, so the window stays visible beneath. The
    // panel is a child and is painted after this, on top of the scrim.
    scrim.setAlphaF(0.32);
    QPainter(this).fillRect(rect(), scrim);
}
