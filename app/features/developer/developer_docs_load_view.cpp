/*
 * Shows one of three panes in a stack, chosen by refresh() from the load state. An answer wins
 * over a running load, so content already built stays visible during a reload; progress comes next
 * and the error pane last. The owner has to call refresh() after each change of the state, as
 * nothing here listens to it.
 */
#include "features/developer/developer_docs_load_view.h"

#include "core/detached_task.h"
#include "features/developer/developer_docs_load_state.h"
#include "features/developer/developer_docs_views.h"
#include "platform/controls/pull_to_refresh.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>

using namespace Qt::StringLiterals;

DeveloperDocsLoadView::DeveloperDocsLoadView(DeveloperDocsLoadState &state,
                                             const QString &prefix,
                                             const QString &scrollName,
                                             Build build,
                                             Reload reload,
                                             QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_prefix(prefix)
    , m_build(std::move(build))
    , m_reload(std::move(reload))
{
    m_stack = new QStackedLayout(this);
    m_progress = DeveloperDocsViews::progressPane(prefix + u"-progress"_s);
    m_stack->addWidget(m_progress);
    m_scroll = new QScrollArea;
    m_scroll->setObjectName(scrollName);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_pull = new PullToRefresh(m_scroll, [this] { return m_reload(); });
    m_stack->addWidget(m_pull);
}

void DeveloperDocsLoadView::refresh(bool rebuild, const QString &emptyMessage)
{
    if (m_state.response()) {
        // The start of a reload leaves the revision as it was, so the widget and its scroll
        // position survive until the load ends.
        if (m_state.revision() != m_shownRevision || rebuild || !m_scroll->widget()) {
            m_shownRevision = m_state.revision();
            // Read before setWidget(), which deletes the old content and returns the bars to the
            // top. Only a forced rebuild takes the position over; a new answer starts at the top.
            const int position = m_scroll->verticalScrollBar()->value();
            m_scroll->setWidget(m_build());
            // The scroll area fills what it shows; the page frame paints the surface.
            m_scroll->widget()->setAutoFillBackground(false);
            if (rebuild)
                m_scroll->verticalScrollBar()->setValue(position);
        }
        m_stack->setCurrentWidget(m_pull);
        return;
    }
    if (!m_state.hasStarted() || m_state.isLoading()) {
        m_stack->setCurrentWidget(m_progress);
        return;
    }
    // deleteLater() waits for the event loop, so a pane whose button is still delivering its click
    // is not destroyed under it.
    if (m_error)
        m_error->deleteLater();
    const QString message = m_state.failure().isEmpty() ? emptyMessage : m_state.failure();
    m_error = DeveloperDocsViews::errorPane(m_prefix + u"-error"_s, message, [this] {
        runDetached(m_reload(), u"[developer] docs retry"_s);
    });
    m_stack->addWidget(m_error);
    m_stack->setCurrentWidget(m_error);
}
