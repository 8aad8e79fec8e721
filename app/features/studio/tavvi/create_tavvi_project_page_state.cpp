/*
 * Keeps the values of the new-project form and runs its two asynchronous actions, sending the
 * project and reading a script from a file. Both take a guard before they wait, and afterwards ask
 * first whether this object still exists and then whether the scope still holds, before they apply
 * anything. Listeners redraw on changed() and reload the text fields on fieldsReplaced().
 */
#include "features/studio/tavvi/create_tavvi_project_page_state.h"

#include "features/studio/shared/tavvi/tavvi_document.h"
#include "features/studio/shared/tavvi/tavvi_service.h"
#include "features/studio/tavvi/tavvi_scope_watch.h"

#include "core/auth/auth_session_controller.h"

using namespace Qt::StringLiterals;

CreateTavviProjectPageState::CreateTavviProjectPageState(std::shared_ptr<TavviService> service,
                                                         TavviSession session,
                                                         AuthSessionController &controller,
                                                         QObject *parent)
    : QObject(parent), m_service(std::move(service)), m_session(std::move(session))
{
    m_watch = new TavviScopeWatch(controller, this);
    connect(m_watch, &TavviScopeWatch::changed, this, &CreateTavviProjectPageState::scopeChanged);
}

CreateTavviProjectPageState::~CreateTavviProjectPageState()
{
    // The members are destroyed before the QObject base, so a late signal would run scopeChanged()
    // on strings that are already gone.
    disconnect(m_watch, nullptr, this, nullptr);
}

QStringList CreateTavviProjectPageState::ratios()
{
    return {u"16:9"_s, u"9:16"_s, u"3:4"_s, u"4:3"_s, u"1:1"_s};
}

bool CreateTavviProjectPageState::validScope() const
{
    return m_watch->validFor(m_session);
}

void CreateTavviProjectPageState::scopeChanged()
{
    if (validScope())
        return;
    // Only the text is dropped; style and ratio stay as chosen.
    m_title.clear();
    m_script.clear();
    Q_EMIT fieldsReplaced();
    Q_EMIT changed();
}

void CreateTavviProjectPageState::setTitle(const QString &title)
{
    // Stored without a signal, so an edit of the text does not make every listener of changed()
    // run.
    m_title = title;
}

void CreateTavviProjectPageState::setScript(const QString &script)
{
    m_script = script;
}

void CreateTavviProjectPageState::setStyle(const QString &style)
{
    // A choice made during a creation is dropped, and setting the same value again emits nothing.
    if (m_busy || style == m_style)
        return;
    m_style = style;
    Q_EMIT changed();
}

void CreateTavviProjectPageState::setRatio(const QString &ratio)
{
    if (m_busy || ratio == m_ratio)
        return;
    m_ratio = ratio;
    Q_EMIT changed();
}

bool CreateTavviProjectPageState::validate()
{
    // Both flags are set before the return, so two blank fields are marked together. A title of
    // three spaces trims to nothing and counts as missing.
    m_titleMissing = tavviTrimmed(m_title).isEmpty();
    m_scriptMissing = tavviTrimmed(m_script).isEmpty();
    Q_EMIT changed();
    return !m_titleMissing && !m_scriptMissing;
}

Json CreateTavviProjectPageState::document() const
{
    Json body = Json::object();
    // Only the copy sent is trimmed; the members keep the text as entered.
    body["title"] = tavviTrimmed(m_title).toStdString();
    body["script"] = tavviTrimmed(m_script).toStdString();
    body["style"] = m_style.toStdString();
    body["ratio"] = m_ratio.toStdString();
    body["stage"] = 0;
    body["shots"] = Json::array();
    body["characters"] = Json::array();
    body["scenes"] = Json::array();
    return body;
}

QCoro::Task<> CreateTavviProjectPageState::create()
{
    // validate() comes last because it emits changed() and marks fields, which a busy form or a
    // lost scope must not cause.
    if (m_busy || !validScope() || !validate())
        co_return;
    m_busy = true;
    m_error = nullptr;
    Q_EMIT changed();
    const TaskOwner::Guard alive = m_tasks.guard();
    // A reference of its own keeps the service alive through the wait even if this object is
    // destroyed meanwhile.
    const std::shared_ptr<TavviService> service = m_service;
    std::optional<TavviProject> created;
    std::exception_ptr failure;
    try {
        created = co_await service->create(m_session.orgId, document());
    } catch (...) {
        // Held in a local because members may not be touched before the guard has been asked.
        failure = std::current_exception();
    }
    if (!alive)
        co_return;
    if (created && validScope() && m_actions.close) {
        // Cleared before the callback, which may destroy this object; nothing after the call
        // touches a member.
        m_busy = false;
        m_actions.close(std::move(*created));
        co_return;
    }
    if (failure)
        m_error = failure;
    m_busy = false;
    Q_EMIT changed();
}

QCoro::Task<> CreateTavviProjectPageState::importScript()
{
    if (m_busy || !m_actions.pickScript)
        co_return;
    const TaskOwner::Guard alive = m_tasks.guard();
    std::optional<QString> text;
    std::exception_ptr failure;
    try {
        text = co_await m_actions.pickScript();
    } catch (...) {
        failure = std::current_exception();
    }
    // A lost scope drops a failure as well as a text.
    if (!alive || !validScope())
        co_return;
    if (failure) {
        m_error = failure;
        Q_EMIT changed();
        co_return;
    }
    if (!text)
        co_return;
    m_script = *text;
    Q_EMIT fieldsReplaced();
    Q_EMIT changed();
}
