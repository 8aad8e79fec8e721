/*
 * Switches a stacked layout between the wrapped content and the consent screen. Each change of
 * LegalConsentState runs rebuild(), which copies the state into a View and picks the page to show.
 * What the user does on the screen goes back to the state, whose next change signal brings the
 * screen up to date.
 */
#include "features/legal/legal_consent_gate.h"

#include "core/app_clock.h"
#include "core/app_lifecycle.h"
#include "core/detached_task.h"
#include "features/legal/legal_consent_screen.h"
#include "features/legal/legal_consent_state.h"

#include <QStackedLayout>

using namespace Qt::StringLiterals;

LegalConsentGate::LegalConsentGate(AuthSessionController &session, ApiClient &api, QWidget *parent)
    : LegalConsentGate(session, api, AppClock::system(), AppLifecycle::instance(), parent)
{}

LegalConsentGate::LegalConsentGate(AuthSessionController &session,
                                   ApiClient &api,
                                   AppClock &clock,
                                   AppLifecycle &lifecycle,
                                   QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"legal-consent-gate"_s);
    m_state = new LegalConsentState(session, api, clock, lifecycle, this);
    m_stack = new QStackedLayout(this);
    m_stack->setContentsMargins(0, 0, 0, 0);
    connect(m_state, &LegalConsentState::changed, this, &LegalConsentGate::rebuild);
    rebuild();
    // Started last, so that the changes the first check reports find the layout and the connection
    // in place.
    m_state->start();
}

LegalConsentGate::~LegalConsentGate() = default;

void LegalConsentGate::setChild(QWidget *child)
{
    // Setting the same child again must stop here, because the delete below would destroy the very
    // widget being installed.
    if (child == m_child)
        return;
    delete m_child;
    m_child = child;
    // The layout takes the widget as a child of the gate. rebuild() then decides whether it may
    // show, so content set while consent blocks stays hidden.
    if (child)
        m_stack->insertWidget(0, child);
    rebuild();
}

bool LegalConsentGate::isBlocking() const
{
    return m_state->isBlocking();
}

void LegalConsentGate::rebuild()
{
    const bool blocking = isBlocking();
    if (blocking) {
        ensureScreen();
        LegalConsentScreen::View view;
        view.outstanding = m_state->outstanding();
        view.selected = m_state->selected();
        view.markdownEn = m_state->selectedMarkdown(false);
        view.markdownZh = m_state->selectedMarkdown(true);
        view.allOpened = m_state->allOpened();
        view.agreed = m_state->agreed();
        view.saving = m_state->isSaving();
        view.saveFailed = m_state->saveFailed();
        m_screen->setView(view);
    }
    // Without a child the screen is chosen even when nothing blocks; it may still be null, which
    // the next test covers, and the last lines hide it.
    QWidget *shown = blocking || !m_child ? static_cast<QWidget *>(m_screen) : m_child.data();
    if (shown && m_stack->currentWidget() != shown) {
        // Worked out before the switch, because hiding the child takes the focus away from it.
        const bool focusInside =
            shown == m_screen && m_child && m_child->isAncestorOf(focusWidget());
        m_stack->setCurrentWidget(shown);
        if (focusInside || (shown == m_screen && isVisible()))
            m_screen->setFocus(Qt::OtherFocusReason);
    }
    // Without content and without a reason to block, nothing is painted.
    if (m_screen)
        m_screen->setVisible(blocking);
}

void LegalConsentGate::ensureScreen()
{
    // Made the first time consent blocks: most starts never need it, and building it costs
    // the first page tens of milliseconds.
    if (m_screen)
        return;
    // Created without a parent; adding it to the layout makes the gate its owner.
    m_screen = new LegalConsentScreen;
    m_stack->addWidget(m_screen);
    connect(
        m_screen, &LegalConsentScreen::documentChosen, m_state, &LegalConsentState::chooseDocument);
    connect(
        m_screen, &LegalConsentScreen::agreementToggled, m_state, &LegalConsentState::setAgreed);
    connect(m_screen, &LegalConsentScreen::acceptRequested, this, [this] {
        // accept() is a coroutine and a signal handler cannot await it, so it runs detached.
        runDetached(m_state->accept(), u"legal consent acceptance"_s);
    });
}
