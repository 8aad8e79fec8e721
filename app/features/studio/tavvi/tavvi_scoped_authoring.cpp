/*
 * Holds a tool page and a notice in one stacked layout and lets the valid function decide which is
 * in front. It is asked once at the end of the constructor and again on each changed() of the
 * session controller. Nothing is latched: the page is only hidden, and comes back when a later
 * check passes. The notice's wording is set separately, by refreshTexts().
 */
#include "features/studio/tavvi/tavvi_scoped_authoring.h"

#include "features/studio/tavvi/tavvi_strings.h"

#include "core/auth/auth_session_controller.h"
#include "platform/desktop/page_scaffold.h"

#include <QLabel>
#include <QStackedLayout>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TavviScopedAuthoring::TavviScopedAuthoring(QWidget *page,
                                           std::function<bool()> valid,
                                           AuthSessionController &auth,
                                           QWidget *parent)
    : QWidget(parent), m_valid(std::move(valid)), m_page(page)
{
    setObjectName(u"tavvi-scoped-authoring"_s);
    auto *body = new QWidget;
    m_noticeText = new QLabel(body);
    m_noticeText->setObjectName(u"tavvi-scope-notice"_s);
    m_noticeText->setTextFormat(Qt::PlainText);
    m_noticeText->setWordWrap(true);
    m_noticeText->setAlignment(Qt::AlignCenter);
    auto *column = new QVBoxLayout(body);
    column->addWidget(m_noticeText, 1);
    m_notice = new PageScaffold(new PageAppBar, body);
    m_stack = new QStackedLayout(this);
    m_stack->addWidget(m_page);
    m_stack->addWidget(m_notice);
    connect(&auth, &AuthSessionController::changed, this, [this] { recheck(); });
    refreshTexts();
    recheck();
}

bool TavviScopedAuthoring::showsPage() const
{
    return m_stack->currentWidget() == m_page;
}

void TavviScopedAuthoring::recheck()
{
    // An empty m_valid counts as not valid and shows the notice. It is tested first because
    // calling an empty std::function throws.
    m_stack->setCurrentWidget(m_valid && m_valid() ? m_page : m_notice);
}

void TavviScopedAuthoring::refreshTexts()
{
    m_noticeText->setText(TavviStrings::of(this).frameScopedChanged());
}
