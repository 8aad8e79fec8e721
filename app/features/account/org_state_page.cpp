/*
 * Keeps one view for each state of an organisation page and picks the one to show. A derived page
 * passes its callbacks to the constructor, hands over its content with setContent and then reports
 * its facts through showState. A failure goes to one of two views: the one that fills the page, or
 * the inline one inside the content.
 */
#include "features/account/org_state_page.h"

#include "features/account/org_error_state_view.h"
#include "features/account/org_inline_error_view.h"
#include "features/account/org_login_required_view.h"
#include "platform/controls/circular_progress_indicator.h"

#include <QListView>
#include <QVBoxLayout>

using State = StatePageBody::State;

OrgStatePage::OrgStatePage(const Names &names,
                           std::function<void()> signIn,
                           std::function<void()> retry,
                           QWidget *parent)
    : PageScaffold(new PageAppBar, new QWidget, parent)
{
    auto *bodyLayout = new QVBoxLayout(body());
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    m_body = new StatePageBody;
    bodyLayout->addWidget(m_body);
    m_body->keep(State::signIn, new OrgLoginRequiredView(std::move(signIn)));
    QWidget *progress = StatePageBody::progressView();
    // The name goes on the indicator itself, not on the view that holds it.
    progress->findChild<CircularProgressIndicator *>()->setObjectName(names.progress);
    m_body->keep(State::progress, progress);
    // This view gets a copy because the callback is moved into the inline view below. In the other
    // order it would receive a moved-from function.
    m_errorView = new OrgErrorStateView(retry);
    m_errorView->setObjectName(names.error);
    m_body->keep(State::error, m_errorView);
    // It has no parent yet. The page has to place it in its content before showState makes it
    // visible, or it would open as a window of its own.
    m_inlineError = new OrgInlineErrorView(std::move(retry));
}

OrgStatePage::~OrgStatePage() = default;

void OrgStatePage::setContent(QWidget *content)
{
    m_body->keep(State::content, content);
}

bool OrgStatePage::showState(const StatePageBody::Facts &facts,
                             const std::optional<QString> &error,
                             const QString &fallback)
{
    State state = StatePageBody::stateFor(facts);
    if (state == State::error)
        m_errorView->setMessage(error.value_or(fallback));
    // An empty answer is folded into content here, so it also updates the inline error and returns
    // true.
    if (state == State::empty)
        state = State::content;
    m_body->show(state);
    if (state != State::content)
        return false;
    m_inlineError->setVisible(error.has_value());
    m_inlineError->setMessage(error.value_or(QString()));
    return true;
}

QListView *OrgStatePage::cardList(const QString &name)
{
    auto *list = new QListView;
    list->setObjectName(name);
    list->setFrameShape(QFrame::NoFrame);
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Cards take the viewport's width and are laid out again when it changes.
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setResizeMode(QListView::Adjust);
    list->setSelectionMode(QAbstractItemView::NoSelection);
    // Items are laid out 50 at a time with events handled in between, so a long list does not
    // block the window.
    list->setLayoutMode(QListView::Batched);
    list->setBatchSize(50);
    list->viewport()->setAutoFillBackground(false);
    return list;
}
