/*
 * Builds the history column and picks what its stacked body shows: progress, a message or the
 * list. Changes to the conversations, the search text, the loading flag or the failure message end
 * in refreshBody, which asks body() for the one state that wins. The list view holds the model
 * just while the panel is shown, and syncSelection copies the model's selected id into the view's
 * selection model. Clicks and the confirming keys meet in selectRow, which runs the caller's
 * action.
 */
#include "shell/session_history_panel.h"

#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "core/theme/vantle_text_scale_boundary.h"
#include "core/theme/vantle_tokens.h"
#include "platform/controls/circular_progress_indicator.h"
#include "platform/controls/control_icons.h"
#include "shell/session_history_delegate.h"
#include "shell/session_history_model.h"
#include "shell/shell_texts.h"

#include <QAction>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace VantleToken;

namespace {

constexpr int kHeaderHeight = 40; // a dense list row
constexpr int kSearchHeight = kControlHeight;
constexpr int kSearchIconSize = 20;
// Rows are laid out a batch at a time, so a long history opens without measuring every row.
constexpr int kLayoutBatch = 200;

} // namespace

SessionHistoryPanel::SessionHistoryPanel(SelectAction onSelect, AppClock &clock, QWidget *parent)
    : QWidget(parent)
    , m_onSelect(std::move(onSelect))
    , m_model(new SessionHistoryModel(clock, this))
{
    setObjectName(u"session-history-panel"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_title = new QLabel(this);
    m_title->setObjectName(u"session-history-title"_s);
    m_title->setFixedHeight(kHeaderHeight);
    m_title->setContentsMargins(kPaddingL, 0, kPaddingL, 0);
    layout->addWidget(m_title);

    auto *searchRow = new QWidget(this);
    auto *searchLayout = new QVBoxLayout(searchRow);
    searchLayout->setContentsMargins(kPaddingS, 0, kPaddingS, kPaddingS);
    m_search = new QLineEdit(searchRow);
    m_search->setObjectName(u"app-drawer-search"_s);
    m_search->setFixedHeight(kSearchHeight);
    m_search->setClearButtonEnabled(false);
    searchLayout->addWidget(m_search);
    layout->addWidget(searchRow);
    // The query goes to the model first, because refreshBody reads the match count that results
    // from it.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_model->setQuery(text);
        refreshBody();
    });

    m_body = new QStackedWidget(this);
    m_progressPage = new QWidget(m_body);
    auto *progressLayout = new QVBoxLayout(m_progressPage);
    progressLayout->addWidget(new CircularProgressIndicator(m_progressPage), 0, Qt::AlignCenter);
    m_body->addWidget(m_progressPage);

    m_message = new QLabel(m_body);
    m_message->setObjectName(u"session-history-message"_s);
    m_message->setProperty("tone", u"muted"_s);
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    m_message->setContentsMargins(kPaddingL, kPaddingL, kPaddingL, kPaddingL);
    m_message->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_body->addWidget(m_message);

    m_list = new QListView(m_body);
    m_list->setObjectName(u"session-history-list"_s);
    // The rows reach the list only while the panel is shown (showEvent).
    m_list->setItemDelegate(new SessionHistoryDelegate(m_list));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // The user's clicks and arrow keys must not select anything by themselves, as the selected row
    // follows the model's id. This mode limits user input, not the calls syncSelection makes on
    // the selection model.
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setLayoutMode(QListView::Batched);
    m_list->setBatchSize(kLayoutBatch);
    m_list->setMouseTracking(true);
    // The list receives its own key presses, so the panel has to filter them to see Return, Enter
    // and Space before the view does.
    m_list->installEventFilter(this);
    connect(m_list, &QListView::clicked, this, [this](const QModelIndex &index) {
        selectRow(index.row());
    });
    connect(m_model, &QAbstractItemModel::modelReset, this, &SessionHistoryPanel::syncSelection);
    m_body->addWidget(m_list);
    layout->addWidget(m_body, 1);

    refreshTexts();
    refreshBody();
}

SessionHistoryPanel::~SessionHistoryPanel() = default;

void SessionHistoryPanel::setSessions(QList<AssistantSessionSummary> sessions)
{
    if (sessions.isEmpty() && !m_model->sessions().isEmpty()) {
        // The old account's search must not filter the next list.
        const QSignalBlocker blocker(m_search);
        // With its signals blocked the field does not tell the model that it was cleared, so the
        // query is reset by hand on the next line.
        m_search->clear();
        m_model->setQuery({});
    }
    // Has to come before refreshBody, which looks at both the full list and the match count.
    m_model->setSessions(std::move(sessions));
    refreshBody();
}

void SessionHistoryPanel::setLoading(bool loading)
{
    m_loading = loading;
    refreshBody();
}

void SessionHistoryPanel::setErrorMessage(std::optional<QString> message)
{
    // Kept apart from the loading flag: a message set earlier is covered while loading runs and
    // shows again afterwards unless it has been reset to none.
    m_error = std::move(message);
    refreshBody();
}

void SessionHistoryPanel::setSelectedSessionId(std::optional<QString> id)
{
    m_model->setSelectedSessionId(std::move(id));
    syncSelection();
}

void SessionHistoryPanel::setSelectAction(SelectAction onSelect)
{
    m_onSelect = std::move(onSelect);
}

const QList<AssistantSessionSummary> &SessionHistoryPanel::sessions() const
{
    return m_model->sessions();
}

QString SessionHistoryPanel::query() const
{
    return m_model->query();
}

SessionHistoryPanel::Body SessionHistoryPanel::body() const
{
    // The order of the tests is the priority. With loading set and a message present, the result
    // is loading.
    if (m_loading)
        return Body::loading;
    if (m_error)
        return Body::error;
    // A blank query lets every conversation pass, so no matches with a blank query means that
    // there are no conversations at all.
    if (m_model->matchCount() == 0)
        return m_model->query().isEmpty() ? Body::noChats : Body::noMatches;
    return Body::list;
}

QString SessionHistoryPanel::messageText() const
{
    // The label keeps its last text after another page has taken over, so the current page decides
    // whether that text counts.
    return m_body->currentWidget() == m_message ? m_message->text() : QString();
}

bool SessionHistoryPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
            // Without a current row this is -1, for which the model has no conversation, and
            // nothing is chosen. The key is consumed all the same.
            selectRow(m_list->currentIndex().row());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Runs again whenever the strings or the theme change, so each step has to replace what the
// previous run set rather than add to it.
void SessionHistoryPanel::refreshTexts()
{
    const AppStrings &texts = strings(this);
    const VantleAppTheme &theme = ThemeScope::of(this);
    m_title->setText(texts.chatHistoryTitle());
    m_title->setFont(theme.textTheme.titleSmall.font(VantleTextScaleBoundary::of(this)));
    const QString searchHint = ShellTexts(texts).searchChatsHint();
    m_search->setPlaceholderText(searchHint);
    m_search->setAccessibleName(searchHint);
    // The search icon is an action of the field. Without this loop each run would put one more
    // icon beside the old one. actions() returns a list of its own, so removing while looping is
    // allowed.
    for (QAction *action : m_search->actions())
        m_search->removeAction(action);
    m_search->addAction(ControlIcons::icon(ControlIcons::Glyph::search,
                                           kSearchIconSize,
                                           theme.colors.textMuted,
                                           theme.colors.textDisabled,
                                           devicePixelRatioF()),
                        QLineEdit::LeadingPosition);
    // Rebuilds the rows when the table is a different object; a mere theme change leaves them
    // alone.
    m_model->setStrings(texts);
}

void SessionHistoryPanel::refreshBody()
{
    const AppStrings &texts = strings(this);
    // Hides the whole row, padding included. It depends on the full list, not on the matches, so a
    // search that finds nothing can still be edited.
    m_search->parentWidget()->setVisible(!m_model->sessions().isEmpty());
    switch (body()) {
    case Body::loading:
        m_body->setCurrentWidget(m_progressPage);
        break;
    case Body::error:
        // body() reports an error just when m_error holds a value, so it can be read here without
        // a further test.
        m_message->setText(*m_error);
        m_body->setCurrentWidget(m_message);
        break;
    case Body::noMatches:
        m_message->setText(ShellTexts(texts).noMatchingChatsLabel());
        m_body->setCurrentWidget(m_message);
        break;
    case Body::noChats:
        m_message->setText(texts.noChatsYetLabel());
        m_body->setCurrentWidget(m_message);
        break;
    case Body::list:
        m_body->setCurrentWidget(m_list);
        break;
    }
}

void SessionHistoryPanel::showEvent(QShowEvent *event)
{
    showRows(true);
    QWidget::showEvent(event);
}

void SessionHistoryPanel::hideEvent(QHideEvent *event)
{
    showRows(false);
    QWidget::hideEvent(event);
}

// An item view reports its rows as showing whenever they fall inside its rectangle, hidden or
// not: a closed panel, or one under a blocking screen, gives its rows back so that assistive
// technology does not read them.
void SessionHistoryPanel::showRows(bool shown)
{
    QAbstractItemModel *model = shown ? m_model : nullptr;
    // Repeated show or hide events find the wanted model in place and change nothing. When hiding,
    // a list that holds some other model is left as it is, since listView() lets callers give it
    // one.
    if (m_list->model() == model || (!model && m_list->model() != m_model))
        return;
    // Fetched before setModel, after which the view no longer points to it. It may be null, which
    // delete accepts.
    QItemSelectionModel *previous = m_list->selectionModel();
    m_list->setModel(model);
    // The view makes a new selection model with every model and leaves the old one to us.
    delete previous;
    // The fresh selection model starts out empty, so the selected row has to be entered again.
    // After a detach this call returns at once.
    syncSelection();
}

// Item views tell assistive technology which row is selected through their selection model.
void SessionHistoryPanel::syncSelection()
{
    // While the list is detached, an index of m_model would not belong to the model its selection
    // works on.
    if (m_list->model() != m_model)
        return;
    QItemSelectionModel *selection = m_list->selectionModel();
    const auto &id = m_model->selectedSessionId();
    // A selected conversation that the search hides has no row, and then the view shows no
    // selection, though the model keeps the id.
    const std::optional<int> row = id ? m_model->rowOfSession(*id) : std::nullopt;
    if (!row) {
        selection->clearSelection();
        return;
    }
    // Selects without moving the current index, so the place reached with the arrow keys is kept.
    selection->select(m_model->index(*row), QItemSelectionModel::ClearAndSelect);
}

// Label rows and rows out of range have no conversation and are ignored. The row is not marked as
// selected here; that happens when setSelectedSessionId is called with its id.
void SessionHistoryPanel::selectRow(int row)
{
    const AssistantSessionSummary *session = m_model->sessionAt(row);
    if (!session || !m_onSelect)
        return;
    // A copy: the action may hand the panel a new list before it returns.
    const AssistantSessionSummary chosen = *session;
    m_onSelect(chosen);
}
