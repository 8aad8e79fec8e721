/*
 * Lays out three window buttons and makes them act on the window they are given. Minimise and
 * close are wired straight to the window's slots, while maximise picks its action at click time
 * from the window's state. The click doesn't set the icon: the event filter sees the window's
 * state changes, whoever caused them, and refreshMaximizeButton() derives the icon from the state.
 */
#include "window_controls.h"

#include "window_control_button.h"

#include <QEvent>
#include <QHBoxLayout>

WindowControls::WindowControls(QWidget *window, QWidget *parent) : QWidget(parent), m_window(window)
{
    setObjectName(QStringLiteral("host-window-controls"));
    setFixedSize(kWidth, kHeight);
    m_minimize = new WindowControlButton(WindowControlButton::Kind::Minimize, this);
    m_maximize = new WindowControlButton(WindowControlButton::Kind::Maximize, this);
    m_close = new WindowControlButton(WindowControlButton::Kind::Close, this);
    m_minimize->setObjectName(QStringLiteral("host-window-minimize"));
    m_maximize->setObjectName(QStringLiteral("host-window-maximize"));
    m_close->setObjectName(QStringLiteral("host-window-close"));

    auto *layout = new QHBoxLayout(this);
    // Two 4 px margins, three 28 px buttons and two 2 px gaps take 96 of the 100 px width.
    layout->setContentsMargins(4, 0, 4, 0);
    layout->setSpacing(2);
    layout->addWidget(m_close);
    layout->addWidget(m_minimize);
    layout->addWidget(m_maximize);

    connect(m_minimize, &QAbstractButton::clicked, m_window, &QWidget::showMinimized);
    connect(m_maximize, &QAbstractButton::clicked, this, [this] {
        if (m_window->isMaximized())
            m_window->showNormal();
        else
            m_window->showMaximized();
    });
    connect(m_close, &QAbstractButton::clicked, m_window, &QWidget::close);
    m_window->installEventFilter(this);
    // The filter reports changes from now on, so a window that is already maximised needs this
    // first reading.
    refreshMaximizeButton();
}

void WindowControls::setDark(bool dark)
{
    const WindowControlButton::Style style = WindowControlButton::Style::forDark(dark);
    for (WindowControlButton *button : {m_minimize, m_maximize, m_close})
        button->setStyle(style);
}

void WindowControls::setStrings(const AppStrings &strings)
{
    for (WindowControlButton *button : {m_minimize, m_maximize, m_close})
        button->setStrings(strings);
}

bool WindowControls::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::WindowStateChange)
        refreshMaximizeButton();
    // The event is only observed here and still has to reach the window.
    return QWidget::eventFilter(watched, event);
}

void WindowControls::refreshMaximizeButton()
{
    m_maximize->setKind(m_window->isMaximized() ? WindowControlButton::Kind::Restore
                                                : WindowControlButton::Kind::Maximize);
}
