/*
 * Shows a muted text with a Retry and a Stop button and forwards their clicks to callbacks handed
 * in by the owner. The constructor builds the widgets and connects them once; bind() then swaps
 * the callbacks and the stopping state as often as needed, and refreshTexts() turns that state
 * into labels and visibility. The same refresh runs when the texts of the scope change.
 */
#include "features/chat/view/chat_pending_notice.h"

#include "features/chat/chat_texts.h"

#include "core/strings/app_strings.h"
#include "core/strings/app_strings_scope.h"
#include "core/theme/vantle_tokens.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace VantleToken;

ChatPendingNotice::ChatPendingNotice(QWidget *parent) : QWidget(parent)
{
    setObjectName(u"chat-page-pending-visibility"_s);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // The text wraps, so the height depends on the width; this flag makes a surrounding layout ask
    // heightForWidth().
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, kPaddingS);
    column->setSpacing(kPaddingXs);
    m_text = new QLabel;
    m_text->setWordWrap(true);
    m_text->setProperty("tone", u"muted"_s);
    column->addWidget(m_text);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(kPaddingS);
    m_retry = new QPushButton;
    m_retry->setObjectName(u"chat-page-visibility-retry"_s);
    m_retry->setProperty("variant", u"text"_s);
    m_stop = new QPushButton;
    m_stop->setObjectName(u"chat-page-visibility-stop"_s);
    m_stop->setProperty("variant", u"text"_s);
    buttons->addWidget(m_retry);
    buttons->addWidget(m_stop);
    buttons->addStretch(1);
    column->addLayout(buttons);
    // The callback is read at the click, so bind() can replace it without connecting again, and a
    // click before bind() does nothing.
    connect(m_retry, &QPushButton::clicked, this, [this] {
        if (m_onRetry)
            m_onRetry();
    });
    connect(m_stop, &QPushButton::clicked, this, [this] {
        if (m_onStop)
            m_onStop();
    });
    refreshTexts();
}

void ChatPendingNotice::bind(std::function<void()> onRetry,
                             std::function<void()> onStop,
                             bool isStopping)
{
    m_onRetry = std::move(onRetry);
    m_onStop = std::move(onStop);
    m_stopping = isStopping;
    refreshTexts();
}

int ChatPendingNotice::heightForWidth(int width) const
{
    return layout()->totalHeightForWidth(width);
}

void ChatPendingNotice::refreshTexts()
{
    const ChatTexts texts = ChatTexts::of(this);
    m_text->setText(texts.visibilityPending());
    m_retry->setText(strings(this).retryLabel());
    // Without a stop callback the button is hidden. While stopping it stays visible but disabled,
    // so the request cannot be repeated.
    m_stop->setVisible(bool(m_onStop));
    m_stop->setEnabled(!m_stopping);
    m_stop->setText(m_stopping ? texts.stoppingLabel() : texts.stopLabel());
}
