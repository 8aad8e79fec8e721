/*
 * Shows the model catalogue as one of three stacked panes: progress, error with a retry button, or
 * the content with its list. The section starts requests but never keeps their result: each button
 * or pull calls refreshModels on the shared state, whose changed signal leads back to refresh,
 * which picks the pane and refills the list. refreshTexts applies language and theme and then ends
 * in refresh, so both paths finish in the same drawing step.
 */
#include "features/developer/developer_models_section.h"
#include "features/developer/developer_texts.h"

#include "core/detached_task.h"
#include "core/strings/app_strings.h"
#include "core/theme/theme_scope.h"
#include "core/theme/vantle_tokens.h"
#include "features/developer/developer_docs_views.h"
#include "features/developer/developer_model_delegate.h"
#include "features/developer/developer_model_list_model.h"
#include "features/developer/developer_page_state.h"
#include "platform/controls/pull_to_refresh.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace VantleToken;

namespace {

constexpr int kIconSize = 18;
constexpr int kErrorIconSize = 40;

} // namespace

DeveloperModelsSection::DeveloperModelsSection(DeveloperPageState &state, QWidget *parent)
    : QWidget(parent), m_state(state)
{
    setObjectName(u"developer-models-section"_s);
    // The first widget added to a stacked layout becomes the current one, so the progress pane
    // shows until refresh chooses.
    m_stack = new QStackedLayout(this);
    m_progress = DeveloperDocsViews::progressPane(u"developer-models-progress"_s);
    m_stack->addWidget(m_progress);

    m_error = new QWidget;
    m_error->setObjectName(u"developer-models-error"_s);
    auto *errorLayout = new QVBoxLayout(m_error);
    errorLayout->setSpacing(kPaddingM);
    errorLayout->addStretch();
    m_errorIcon = new QLabel;
    errorLayout->addWidget(m_errorIcon, 0, Qt::AlignCenter);
    m_errorText = new QLabel;
    m_errorText->setAlignment(Qt::AlignCenter);
    m_errorText->setWordWrap(true);
    errorLayout->addWidget(m_errorText, 0, Qt::AlignCenter);
    m_retry = new QPushButton;
    m_retry->setObjectName(u"developer-models-retry"_s);
    m_retry->setProperty("variant", u"outlined"_s);
    // A click has nothing to await the task, so it runs detached; the outcome comes back through
    // the state's changed signal.
    connect(m_retry, &QPushButton::clicked, this, [this] {
        runDetached(m_state.refreshModels(), u"[developer] catalogue retry"_s);
    });
    errorLayout->addWidget(m_retry, 0, Qt::AlignCenter);
    errorLayout->addStretch();
    m_stack->addWidget(m_error);

    m_content = new QWidget;
    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(kPaddingXl, kPaddingL, kPaddingXl, 0);
    column->setSpacing(kPaddingS);
    auto *header = new QHBoxLayout;
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    m_title = new QLabel;
    m_title->setObjectName(u"developer-models-title"_s);
    m_count = new QLabel;
    m_count->setObjectName(u"developer-models-count"_s);
    titles->addWidget(m_title);
    titles->addWidget(m_count);
    header->addLayout(titles, 1);
    m_refresh = new QToolButton;
    m_refresh->setObjectName(u"developer-models-refresh"_s);
    m_refresh->setIconSize(QSize(kIconSize, kIconSize));
    connect(m_refresh, &QToolButton::clicked, this, [this] {
        runDetached(m_state.refreshModels(), u"[developer] catalogue refresh"_s);
    });
    header->addWidget(m_refresh, 0, Qt::AlignTop);
    column->addLayout(header);
    m_note = new QLabel;
    m_note->setWordWrap(true);
    column->addWidget(m_note);
    m_empty = new QLabel;
    m_empty->setObjectName(u"developer-models-empty"_s);
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setMinimumHeight(72);
    column->addWidget(m_empty);
    // The view takes ownership of neither its model nor its delegate, so both get a parent here to
    // be deleted with the section.
    m_model = new DeveloperModelListModel(this);
    m_list = new QListView;
    m_list->setObjectName(u"developer-models-list"_s);
    m_list->setModel(m_model);
    m_list->setItemDelegate(new DeveloperModelDelegate(m_list));
    m_list->setFrameShape(QFrame::NoFrame);
    // The view may then measure one row and reuse its size for the others, so the delegate's
    // sizeHint must not differ from row to row.
    m_list->setUniformItemSizes(true);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // View and viewport each paint their own background; both are turned off so that the page
    // shows between the cards.
    m_list->viewport()->setAutoFillBackground(false);
    m_list->setAutoFillBackground(false);
    // The pull control gets the task itself, where the two buttons detach it.
    m_pull = new PullToRefresh(m_list, [this] { return m_state.refreshModels(); });
    column->addWidget(m_pull, 1);
    m_stack->addWidget(m_content);

    // The state outlives this section, so the connection is tied to this and ends with it.
    connect(&m_state, &DeveloperPageState::changed, this, [this] { refresh(); });
    // Has to come last: it writes to the widgets made above and draws the state as it stands,
    // which may already hold a catalogue.
    refreshTexts();
}

void DeveloperModelsSection::refresh()
{
    const std::optional<QList<DeveloperModelInfo>> &models = m_state.models();
    if (!models) {
        // A failure stays flagged while a retry runs, so the loading flag is checked too;
        // otherwise the error pane would remain in place of the progress.
        m_stack->setCurrentWidget(
            m_state.modelsFailed() && !m_state.isLoadingModels() ? m_error : m_progress);
        return;
    }
    const bool chinese = strings(this).isChinese();
    // The state also signals when a reload starts, with the old list still in place. Refilling
    // only for a new revision or language spares the list a needless reset, which would lose the
    // scroll position: with revision 3 shown, the start of a reload changes nothing and the
    // arrival of revision 4 refills.
    if (m_shownRevision != m_state.modelsRevision() || m_shownChinese != chinese) {
        m_shownRevision = m_state.modelsRevision();
        m_shownChinese = chinese;
        m_model->setModels(*models, chinese);
    }
    m_count->setText(strings(this).availableModelsCount(models->size()));
    // The empty notice and the list exclude each other, so an empty catalogue can be reloaded only
    // with the header button.
    m_empty->setVisible(models->isEmpty());
    m_pull->setVisible(!models->isEmpty());
    m_stack->setCurrentWidget(m_content);
}

void DeveloperModelsSection::refreshTexts()
{
    const AppStrings &table = strings(this);
    const DeveloperTexts texts(table);
    const VantleAppTheme &theme = ThemeScope::of(this);
    m_errorText->setText(texts.modelsLoadFailed());
    // The pixmap is tinted with a fixed colour, so it is made again on each pass to follow the
    // theme.
    m_errorIcon->setPixmap(
        DeveloperDocsViews::tintedIcon(u"#info"_s, this, kErrorIconSize, theme.scheme.error)
            .pixmap(kErrorIconSize, kErrorIconSize));
    m_retry->setText(table.retryLabel());
    m_title->setText(texts.guideAvailableModels());
    m_title->setFont(theme.textTheme.titleLarge.font());
    QPalette muted = m_count->palette();
    muted.setColor(QPalette::WindowText, theme.scheme.onSurfaceVariant);
    m_count->setPalette(muted);
    m_note->setPalette(muted);
    m_note->setText(texts.modelsNote());
    m_empty->setText(texts.guideNoModels());
    m_empty->setStyleSheet(u"QLabel { border: 1px solid %1; border-radius: %2px; }"_s
                               .arg(theme.scheme.outlineVariant.name())
                               .arg(kRadiusM));
    m_refresh->setToolTip(table.refreshLabel());
    m_refresh->setAccessibleName(table.refreshLabel());
    m_refresh->setIcon(DeveloperDocsViews::sectionIcon(u"#refresh"_s, this, kIconSize));
    // The state raises its revision before it announces a catalogue, so 0 never matches a loaded
    // one and refresh is forced to rebuild the rows.
    m_shownRevision = 0;
    refresh();
}
