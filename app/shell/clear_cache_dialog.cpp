/*
 * Asks a yes-or-no question and answers by popping its route from the navigator around it with a
 * bool. The texts, the fonts and the message height are set in m_refresh, which runs at the end of
 * the constructor and again when the scope follower reports a change. The width is settled in
 * showEvent(), when the dialog is in the window it has to fit.
 */
#include "shell/clear_cache_dialog.h"

#include "core/theme/theme_scope.h"
#include "core/theme/vantle_tokens.h"
#include "platform/navigation/app_navigator.h"
#include "shell/shell_texts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;
using namespace VantleToken;

namespace {

// What the window leaves free around the dialog before its text scrolls.
constexpr int kWindowMargin = 240;

} // namespace

ClearCacheDialog::ClearCacheDialog(QWidget *parent) : QWidget(parent)
{
    setObjectName(u"app-drawer-clear-cache-dialog"_s);
    auto *layout = new QVBoxLayout(this);
    // The dialog panel adds no padding of its own: the content keeps the dialogs' margins.
    layout->setContentsMargins(kPaddingXl, kPaddingXl, kPaddingXl, kPaddingL);
    layout->setSpacing(kPaddingL);
    auto *title = new QLabel(this);
    title->setObjectName(u"clear-cache-title"_s);
    layout->addWidget(title);
    auto *message = new QLabel;
    message->setObjectName(u"clear-cache-message"_s);
    message->setWordWrap(true);
    message->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(message);
    scroll->viewport()->setAutoFillBackground(false);
    // Must follow setWidget(), which turns the fill on; the dialog's own background would
    // otherwise be covered.
    message->setAutoFillBackground(false);
    layout->addWidget(scroll, 1);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(kPaddingS);
    buttons->addStretch(1);
    m_cancel = new QPushButton(this);
    m_cancel->setObjectName(u"app-drawer-cancel-clear-cache-button"_s);
    m_cancel->setProperty("variant", u"text"_s);
    m_clear = new QPushButton(this);
    m_clear->setObjectName(u"app-drawer-confirm-clear-cache-button"_s);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_clear);
    layout->addLayout(buttons);

    // The navigator is looked up at the click, because the dialog need not be inside one while it
    // is being built. Without one the click does nothing.
    const auto answer = [this](bool clear) {
        if (AppNavigator *navigator = AppNavigator::of(this))
            navigator->pop(QVariant(clear));
    };
    connect(m_cancel, &QPushButton::clicked, this, [answer] { answer(false); });
    connect(m_clear, &QPushButton::clicked, this, [answer] { answer(true); });

    m_refresh = [this, title, message, scroll] {
        const ShellTexts texts = ShellTexts::of(this);
        const VantleAppTheme &theme = ThemeScope::of(this);
        title->setText(texts.clearCacheTitle());
        title->setFont(theme.components.dialog.titleStyle.font());
        message->setText(texts.clearCacheMessage());
        message->setFont(theme.components.dialog.contentStyle.font());
        m_cancel->setText(texts.clearCacheCancelLabel());
        m_clear->setText(texts.clearCacheConfirmLabel());
        // As tall as the text, up to what the window leaves free.
        const int natural = message->heightForWidth(kWidth - 2 * kPaddingXl);
        // A window 700 high leaves 460: a text of 120 gets 120, one of 600 gets 460 and scrolls.
        // In a window 200 high the difference is negative, and kControlHeight is the floor.
        const int room = std::max(kControlHeight, window()->height() - kWindowMargin);
        scroll->setFixedHeight(std::min(natural, room));
    };
    m_refresh();
}

void ClearCacheDialog::showEvent(QShowEvent *event)
{
    // Narrower windows shrink the dialog below kWidth; the inner maximum keeps a tiny window from
    // giving a negative width.
    setFixedWidth(std::min(kWidth, std::max(0, window()->width() - 2 * kPaddingXl)));
    QWidget::showEvent(event);
}
