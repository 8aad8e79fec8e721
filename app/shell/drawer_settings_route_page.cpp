#include "shell/drawer_settings_route_page.h"

#include "core/auth/auth_session_controller.h"

#include <QVBoxLayout>

DrawerSettingsRoutePage::DrawerSettingsRoutePage(AuthSessionController &session,
                                                 PageBuilder signedOut,
                                                 PageBuilder signedIn,
                                                 QWidget *parent)
    : QWidget(parent)
    , m_session(&session)
    , m_signedOut(std::move(signedOut))
    , m_signedIn(std::move(signedIn))
{
    setObjectName(QStringLiteral("drawer-settings-route-page"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    connect(&session, &AuthSessionController::changed, this, &DrawerSettingsRoutePage::follow);
}

void DrawerSettingsRoutePage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_page)
        follow();
}

// Only a change between signed in and signed out replaces the page: the signed-in page
// follows the controller itself and keeps its own state across organisation switches.
void DrawerSettingsRoutePage::follow()
{
    if (!m_session)
        return;
    const bool signedIn = m_session->user().has_value();
    if (m_page && signedIn == m_pageSignedIn)
        return;
    if (!m_page && !isVisible())
        return;
    build(signedIn);
}

void DrawerSettingsRoutePage::build(bool signedIn)
{
    if (m_page) {
        // Later: the change may come from a control of the old page (its sign-out row).
        m_page->hide();
        m_page->deleteLater();
    }
    const PageBuilder &builder = signedIn ? m_signedIn : m_signedOut;
    m_page = builder ? builder(this) : nullptr;
    m_pageSignedIn = signedIn;
    if (!m_page)
        return;
    if (m_page->parentWidget() != this)
        m_page->setParent(this);
    layout()->addWidget(m_page);
    // At its final size from the first resize on: a page frame laid out at zero width
    // centres its title between bounds that cross.
    m_page->setGeometry(rect());
    m_page->show();
}
