/*
 * Ties a support page to the account it was opened for. rebuild() runs at construction and on
 * every session change, compares the current identity with the first non-empty one, and shows
 * either the built page or a notice. Coming back to the first account builds a fresh page.
 */
#include "features/developer/support/support_scope.h"

#include "core/auth/auth_session_controller.h"
#include "features/developer/support/support_identity.h"
#include "platform/desktop/page_app_bar.h"
#include "platform/desktop/page_scaffold.h"

#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

QWidget *changedPage(const SupportCopy &copy)
{
    auto *body = new QWidget;
    auto *layout = new QVBoxLayout(body);
    auto *text = new QLabel(copy.changed());
    text->setObjectName(u"support-scope-changed"_s);
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignCenter);
    layout->addStretch();
    layout->addWidget(text);
    layout->addStretch();
    return new PageScaffold(new PageAppBar(copy.help()), body);
}

} // namespace

SupportScope::SupportScope(AuthSessionController &session,
                           SupportCopy copy,
                           Builder child,
                           QWidget *parent)
    : SingleChildWidget(parent), m_session(session), m_copy(copy), m_build(std::move(child))
{
    setObjectName(u"support-scope"_s);
    connect(&m_session, &AuthSessionController::changed, this, &SupportScope::rebuild);
    // The session may already be signed in, so the first page cannot wait for a changed signal.
    rebuild();
}

void SupportScope::rebuild()
{
    const QString identity = supportIdentity(m_session);
    // Set once and then kept: after "u1:o1", a switch to "u1:o2" is a mismatch.
    if (m_identity.isEmpty())
        m_identity = identity;
    // Two empty identities would be equal, so the signed-out state is ruled out separately.
    const bool matches = !identity.isEmpty() && identity == m_identity;
    // A session change with the same identity keeps the existing page and its state.
    if (matches && !m_page) {
        m_showsChanged = false;
        m_page = m_build ? m_build() : new QWidget;
        setChild(m_page);
    } else if (!matches && !m_showsChanged) {
        // The page and everything it held go with it.
        m_page = nullptr;
        // Stops further session changes from building the notice again.
        m_showsChanged = true;
        setChild(changedPage(m_copy));
    }
}
