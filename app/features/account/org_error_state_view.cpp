/*
 * Shows an error message above a retry button, with equal stretches holding both in the vertical
 * middle. The caller supplies the message, while the button's label comes from the string table.
 */
#include "features/account/org_error_state_view.h"

#include "core/strings/app_strings_scope.h"
#include "core/theme/vantle_tokens.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

OrgErrorStateView::OrgErrorStateView(std::function<void()> retry, QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(VantleToken::kPaddingXl,
                               VantleToken::kPaddingXl,
                               VantleToken::kPaddingXl,
                               VantleToken::kPaddingXl);
    layout->setSpacing(VantleToken::kPaddingM);
    m_message = new QLabel;
    m_message->setObjectName(u"org-error-message"_s);
    m_message->setWordWrap(true);
    m_message->setAlignment(Qt::AlignCenter);
    // Lets the user select the message and copy it.
    m_message->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_retry = new QPushButton;
    m_retry->setObjectName(u"org-error-retry"_s);
    m_retry->setProperty("variant", u"outlined"_s);
    m_retry->setMinimumHeight(VantleToken::kControlHeight);
    layout->addStretch();
    layout->addWidget(m_message);
    layout->addWidget(m_retry, 0, Qt::AlignCenter);
    layout->addStretch();
    // The callback is copied into the connection. It may be empty, and calling an empty
    // std::function throws, hence the test.
    connect(m_retry, &QPushButton::clicked, this, [retry] {
        if (retry)
            retry();
    });
    // Sets the first label, so it must follow the creation of m_retry; the scope follower repeats
    // it later.
    refreshTexts();
}

void OrgErrorStateView::setMessage(const QString &message)
{
    m_message->setText(message);
}

QString OrgErrorStateView::message() const
{
    return m_message->text();
}

void OrgErrorStateView::refreshTexts()
{
    m_retry->setText(strings(this).retryLabel());
}
