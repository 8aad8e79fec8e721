/*
 * Offers two actions on a script held in a document that is fetched anew through a callback for
 * each use. finalize() stores a copy of the current text under the episode's key, and history()
 * shows the recorded versions and puts a chosen one back. Both write into the document and then
 * call the change callback; neither redraws the buttons, which follow at the owner's next
 * setReadOnly() or refresh().
 */
#include "features/studio/tavvi/tavvi_script_tools.h"

#include "features/studio/shared/tavvi/tavvi_clock.h"
#include "features/studio/shared/tavvi/tavvi_document.h"
#include "features/studio/shared/tavvi/tavvi_read.h"
#include "features/studio/shared/tavvi/tavvi_remember_script.h"
#include "features/studio/shared/tavvi/tavvi_web_details.h"
#include "features/studio/tavvi/tavvi_script_history_dialog.h"
#include "features/studio/tavvi/tavvi_strings.h"
#include "features/studio/tavvi/tavvi_workspace_page_parts.h"

#include "core/detached_task.h"
#include "platform/desktop/app_dialogs.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>

#include <utility>

using namespace Qt::StringLiterals;

TavviScriptTools::TavviScriptTools(Document document, QWidget *parent)
    : QWidget(parent), m_document(std::move(document))
{
    setObjectName(u"tavvi-script-tools"_s);
    m_history = new QPushButton;
    m_history->setObjectName(u"tavvi-script-history-open"_s);
    m_history->setProperty("variant", u"outlined"_s);
    m_finalize = new QPushButton;
    m_finalize->setObjectName(u"tavvi-script-finalize"_s);
    m_finalize->setProperty("variant", u"outlined"_s);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(m_history);
    row->addWidget(m_finalize);
    row->addStretch(1);
    connect(m_history, &QPushButton::clicked, this, [this] {
        runDetached(history(), u"tavvi script history"_s);
    });
    connect(m_finalize, &QPushButton::clicked, this, [this] { finalize(); });
    refresh();
}

// Organisation "o1", project "p1" and episode 3 give "script-tools:o1:p1:3".
QString TavviScriptTools::identity(const QString &orgId, const QString &projectId, qint64 episode)
{
    return u"script-tools:"_s + orgId + u':' + projectId + u':' + QString::number(episode);
}

void TavviScriptTools::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    refresh();
}

void TavviScriptTools::setOnChanged(OnChanged onChanged)
{
    m_onChanged = std::move(onChanged);
}

const Json *TavviScriptTools::document() const
{
    return m_document.live ? m_document.live() : nullptr;
}

qint64 TavviScriptTools::number() const
{
    const Json *live = document();
    // Without a document or a stored number the episode counts as 1, so the keys built from it are
    // still usable.
    return live ? TavviRead::optionalInteger(*live, "episodeNumber").value_or(1) : 1;
}

QString TavviScriptTools::script() const
{
    const Json *live = document();
    return live ? TavviRead::textOr(*live, "script", QString()) : QString();
}

bool TavviScriptTools::finalized() const
{
    const Json *live = document();
    if (!live)
        return false;
    const Json &entry =
        tavviPath(*live, {"webDetails", "finalizedScripts", tavviKey(number()), "script"});
    // Final means that the stored copy equals the script as it is now. Changing one character
    // makes it not final again, and undoing the change restores the mark, with no flag to reset. A
    // missing entry is not a string and counts as not final.
    return entry.is_string() && entry.get<QString>() == script();
}

void TavviScriptTools::refresh()
{
    const TavviStrings texts = TavviStrings::of(this);
    m_history->setText(tavviButtonText(texts.toolsHistory()));
    m_history->setEnabled(!m_readOnly && document());
    const bool done = finalized();
    m_finalize->setText(tavviButtonText(done ? texts.toolsFinalized() : texts.toolsFinalize()));
    // A script of white space only cannot be made final. finalize() tests the same conditions
    // itself, so the two have to be changed together.
    m_finalize->setEnabled(!done && !m_readOnly && !tavviTrimmed(script()).isEmpty());
}

void TavviScriptTools::finalize()
{
    Json *live = m_document.live ? m_document.live() : nullptr;
    if (!live || m_readOnly || finalized() || tavviTrimmed(script()).isEmpty())
        return;
    const std::string key = tavviKey(number());
    Json &finals = tavviEnsureMap(tavviEnsureMap(*live, "webDetails"), "finalizedScripts");
    // One final script is kept per episode: finalizing an edited script replaces the earlier copy
    // and its time.
    finals[key] = Json{{"script", script()}, {"created", tavviNow()}};
    if (m_onChanged)
        m_onChanged();
}

QCoro::Task<> TavviScriptTools::history()
{
    const Json *live = document();
    if (!live || !m_document.generation)
        co_return;
    const QPointer<TavviScriptTools> self(this);
    const quint64 generation = m_document.generation();
    const qint64 episode = number();
    // The matching entries are copied before the dialog opens, as the document may be edited or
    // replaced while it is shown. The answer is a position in this copy: with versions of episodes
    // 3, 1, 3 and episode 3 open, answer 1 means the third version.
    Json entries = Json::array();
    const Json &versions = tavviPath(*live, {"webDetails", "scriptVersions"});
    if (versions.is_array()) {
        for (const Json &entry : versions) {
            if (entry.is_object() &&
                TavviRead::optionalInteger(entry, "number").value_or(-1) == episode)
                entries.push_back(entry);
        }
    }
    auto *dialog = new TavviScriptHistoryDialog(this, entries, m_readOnly);
    QCoro::Task<std::optional<int>> showing = showAppDialog<int>(this, dialog);
    const std::optional<int> chosen = co_await std::move(showing);
    // self comes first because the members read after it belong to an object that may have been
    // deleted during the wait. The lock is read again for the same reason: it may have been set
    // meanwhile.
    if (!self || !chosen || *chosen < 0 || *chosen >= int(entries.size()) || m_readOnly)
        co_return;
    Json *now = m_document.live ? m_document.live() : nullptr;
    // Another generation or episode means that the choice was made for a different script, so it
    // is dropped.
    if (!now || m_document.generation() != generation || number() != episode)
        co_return;
    // The current script is recorded before it is overwritten; the other way round, the replaced
    // text would be lost.
    tavviRememberScript(*now, Json{{"number", episode}, {"script", script()}});
    (*now)["script"] = tavviAt(entries[std::size_t(*chosen)], "script");
    if (m_onChanged)
        m_onChanged();
}
