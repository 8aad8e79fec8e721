/*
 * Keeps the article and guide lists of the chosen language for the help centre. load() records the
 * language and starts both requests, which finish on their own and in either order. Each result
 * lands in its list with its loaded and failed flags, and changed() tells observers to read again.
 */
#include "features/developer/support/help_center_page_state.h"

#include "core/detached_task.h"
#include "features/developer/support/support_service.h"

#include <exception>

using namespace Qt::StringLiterals;

HelpCenterPageState::HelpCenterPageState(SupportService &service, QObject *parent)
    : QObject(parent), m_service(service)
{}

void HelpCenterPageState::load(const QString &languageCode)
{
    // Set before the loads start: both coroutines read the language and return at once when there
    // is none.
    m_language = languageCode;
    runDetached(loadArticles(), u"[help] articles"_s);
    runDetached(loadGuides(), u"[help] guides"_s);
    Q_EMIT changed();
}

void HelpCenterPageState::setCategory(const QString &category)
{
    if (category == m_category)
        return;
    m_category = category;
    Q_EMIT changed();
}

QCoro::Task<> HelpCenterPageState::loadArticles()
{
    if (!m_language)
        co_return;
    const TaskOwner::Ticket load = m_tasks.supersede(u"articles");
    std::optional<QList<HelpArticle>> articles;
    try {
        QCoro::Task<QList<HelpArticle>> request = m_service.loadArticles(*m_language);
        articles = co_await std::move(request);
    } catch (const std::exception &) {
    }
    // A newer articles request has taken over, so this result, perhaps in another language, is
    // dropped without a signal.
    if (!load.isCurrent())
        co_return;
    m_articles.loaded = true;
    // No value means the request threw: the earlier items stay, with failed set beside them.
    m_articles.failed = !articles;
    if (articles)
        m_articles.items = std::move(*articles);
    Q_EMIT changed();
}

QCoro::Task<> HelpCenterPageState::loadGuides()
{
    if (!m_language)
        co_return;
    const TaskOwner::Ticket load = m_tasks.supersede(u"guides");
    std::optional<QList<HelpGuide>> guides;
    try {
        QCoro::Task<QList<HelpGuide>> request = m_service.loadGuides(*m_language);
        guides = co_await std::move(request);
    } catch (const std::exception &) {
    }
    if (!load.isCurrent())
        co_return;
    m_guides.loaded = true;
    m_guides.failed = !guides;
    if (guides)
        m_guides.items = std::move(*guides);
    Q_EMIT changed();
}
