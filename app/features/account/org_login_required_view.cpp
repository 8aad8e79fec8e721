/*
 * Builds one centred button that takes its label from the strings in scope at this widget and runs
 * the given sign-in callback.
 */
#include "features/account/org_login_required_view.h"

#include "core/strings/app_strings_scope.h"
#include "core/theme/vantle_tokens.h"

#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

OrgLoginRequiredView::OrgLoginRequiredView(std::function<void()> signIn, QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    m_button = new QPushButton;
    m_button->setObjectName(u"org-login-required-button"_s);
    m_button->setMinimumHeight(VantleToken::kControlHeight);
    layout->addStretch();
    layout->addWidget(m_button, 0, Qt::AlignCenter);
    layout->addStretch();
    // Calling an empty std::function throws, so a view built without a callback ignores the click
    // instead.
    connect(m_button, &QPushButton::clicked, this, [signIn] {
        if (signIn)
            signIn();
    });
    refreshTexts();
}

void OrgLoginRequiredView::refreshTexts()
{
    m_button->setText(strings(this).loginLabel());
}
