#pragma once

#include "core/single_child_widget.h"
#include "features/developer/support/support_copy.h"

#include <functional>

class AuthSessionController;

// Shows a support page only in the workspace it was opened in. The identity (user and
// organisation) is recorded at the first build that has both; once the session no longer
// matches it, the page is dropped for a notice, and built anew if the session comes back.
class SupportScope : public SingleChildWidget
{
    Q_OBJECT

public:
    using Builder = std::function<QWidget *()>;

    // The session outlives the scope; copy speaks the language of the notice.
    SupportScope(AuthSessionController &session,
                 SupportCopy copy,
                 Builder child,
                 QWidget *parent = nullptr);

    // The page while the session matches, else null.
    QWidget *page() const { return m_page; }
    const QString &identity() const { return m_identity; }

private:
    void rebuild();

    AuthSessionController &m_session;
    SupportCopy m_copy;
    Builder m_build;
    QString m_identity;
    QWidget *m_page = nullptr;
    bool m_showsChanged = false;
};
