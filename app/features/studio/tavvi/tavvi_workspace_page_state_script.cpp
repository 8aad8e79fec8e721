/*
 * Applies changes that replace the script or the document, or that pick a model, and then
 * announces them with changed(). Paths that can change which shots exist call syncSelection()
 * first, so listeners find a matching selection.
 */
#include "features/studio/tavvi/tavvi_workspace_page_state.h"

using namespace Qt::StringLiterals;

void TavviWorkspacePageState::importScript(const QString &text)
{
    if (!current())
        return;
    m_draft["script"] = text;
    ++m_navigation.revision;
    Q_EMIT changed();
}

void TavviWorkspacePageState::applyBook(Json document)
{
    if (!canAuthor())
        return;
    replaceDraft(std::move(document));
    ++m_navigation.revision;
    syncSelection();
    Q_EMIT changed();
}

void TavviWorkspacePageState::scriptToolsChanged()
{
    ++m_navigation.revision;
    syncSelection();
    Q_EMIT changed();
}

void TavviWorkspacePageState::chooseModel(const QString &kind, const QString &name)
{
    // An unknown kind changes no name, yet the settings are still stored and announced.
    if (kind == u"chat")
        m_models.chatModel = name;
    else if (kind == u"image")
        m_models.imageModel = name;
    else if (kind == u"video")
        m_models.videoModel = name;
    setModels();
    storeCreationSettings();
    Q_EMIT changed();
}
