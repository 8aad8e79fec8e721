/*
 * Draws the models and tasks of one room as a view over RoomControlsState, which it creates and
 * owns as a child. The frame (bar, busy bar, error line, scroll area) is built once in
 * setupContent; refresh then rewrites the texts and rebuilds the lists from the state's data.
 * Clicks go the other way: they start a detached coroutine on the state, whose changed signal
 * leads back to refresh. Nothing here edits the data itself, and the state must exist before
 * setupContent and refresh use it.
 */
#include "features/chat/room/room_controls_page.h"

#include "features/chat/agentic_json.h"
#include "features/chat/chat_texts.h"
#include "features/chat/room/room_controls_state.h"
#include "features/chat/room_member_model_card.h"
#include "features/chat/view/chat_glyphs.h"

#include "core/detached_task.h"
#include "core/strings/app_strings.h"
#include "core/theme/theme_scope.h"
#include "core/theme/vantle_tokens.h"
#include "platform/desktop/page_app_bar.h"
#include "platform/desktop/page_scaffold.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace VantleToken;

namespace {

// Gives a null string for a missing key as well as for a value that is not text, so callers can
// compare the result without checks of their own.
QString textIn(const Json &record, std::string_view key)
{
    const Json *value = JsonRead::find(record, key);
    return value && value->is_string() ? utf8Text(value->get_ref<const std::string &>())
                                       : QString();
}

// The label has no parent yet, so the theme is looked up from context, a widget that is already in
// place. The layout the label is added to gives it its parent.
QLabel *heading(const QString &text, const QWidget *context)
{
    auto *label = new QLabel(text);
    label->setFont(ThemeScope::of(context).textTheme.titleSmall.font());
    return label;
}

} // namespace

RoomControlsPage::RoomControlsPage(ChatService &chat,
                                   QString sessionId,
                                   std::function<void()> onChanged,
                                   AppClock &clock,
                                   QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"room-controls-page"_s);
    m_state = new RoomControlsState(chat, std::move(sessionId), std::move(onChanged), clock, this);
    setupContent();
    // Connected before start, so that a change signalled while the first load begins is not
    // missed. The refresh at the end draws the page even if no signal has come yet.
    connect(m_state, &RoomControlsState::changed, this, &RoomControlsPage::refresh);
    m_state->start();
    refresh();
}

RoomControlsPage::~RoomControlsPage()
{
    // The state is a child and is destroyed by the base classes, after this class's own members
    // are gone. Cutting the connection here keeps a late changed signal from running refresh on a
    // half-destroyed page.
    disconnect(m_state, nullptr, this, nullptr);
}

bool RoomControlsPage::chinese() const
{
    // Compares the language alone, so zh_TW counts as Chinese just as zh_CN does.
    return locale().language() == QLocale::Chinese;
}

void RoomControlsPage::setupContent()
{
    m_bar = new PageAppBar;
    m_refresh = new QToolButton;
    m_refresh->setObjectName(u"room-controls-refresh"_s);
    m_refresh->setAutoRaise(true);
    m_refresh->setFixedSize(kControlHeight, kControlHeight);
    m_bar->addAction(m_refresh);

    m_column = new QWidget;
    m_column->setMaximumWidth(kMaxContentWidth);
    auto *column = new QVBoxLayout(m_column);
    column->setContentsMargins(kPaddingL, kPaddingL, kPaddingL, kPaddingL);
    column->setSpacing(kPaddingM);
    m_busy = new QProgressBar;
    m_busy->setObjectName(u"room-controls-busy"_s);
    // A range of 0 to 0 makes the bar run without an end, as the length of a save is not known.
    m_busy->setRange(0, 0);
    m_busy->setTextVisible(false);
    m_busy->setMaximumHeight(4);
    column->addWidget(m_busy);
    m_error = new QLabel;
    m_error->setObjectName(u"room-controls-error"_s);
    m_error->setWordWrap(true);
    m_error->setProperty("tone", u"error"_s);
    m_error->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(m_error);
    // refresh empties and refills this widget's layout; the busy bar and the error label stay
    // outside it, so they survive each rebuild.
    m_content = new QWidget;
    m_contentLayout = new QVBoxLayout(m_content);
    m_contentLayout->setContentsMargins(0, 0, 0, 0);
    m_contentLayout->setSpacing(kPaddingS);
    column->addWidget(m_content);
    column->addStretch(1);

    // At most 980 wide, centred: stretched between two spacers it takes the width it may.
    auto *centred = new QWidget;
    auto *row = new QHBoxLayout(centred);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(1);
    // The factor 100 against 1 and 1 gives the column nearly all the width until its maximum stops
    // it: a row 510 wide gives it about 500, one 2040 wide gives it 980 and leaves 530 on each
    // side.
    row->addWidget(m_column, 100);
    row->addStretch(1);
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(centred);
    // The page frame's surface shows through.
    scroll->viewport()->setAutoFillBackground(false);
    centred->setAutoFillBackground(false);

    auto *scaffold = new PageScaffold(m_bar, scroll);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scaffold);

    // The click holds a QPointer, which turns null once the state is deleted, instead of reading
    // m_state through the page.
    const QPointer<RoomControlsState> state = m_state;
    connect(m_refresh, &QToolButton::clicked, this, [state] {
        if (state)
            runDetached(state->load(), u"room controls: refresh"_s);
    });
}

// Builds one run's card without a parent; the layout that refresh adds it to takes it over. The
// status line and the cancel button both depend on waiting, so a run whose cancel has been asked
// for does not offer it again.
QWidget *RoomControlsPage::runCard(const QString &runId, const QString &status, bool cancellable)
{
    const ChatTexts texts(chinese() ? AppStrings::chinese() : AppStrings::english());
    auto *card = new QWidget;
    card->setObjectName(u"room-controls-run-"_s + runId);
    auto *layout = new QHBoxLayout(card);
    layout->setContentsMargins(kPaddingL, kPaddingM, kPaddingL, kPaddingM);
    auto *text = new QVBoxLayout;
    auto *id = new QLabel(runId);
    id->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Either the loaded status or the state's own memory of the request is enough. A run loaded as
    // "running" whose id is remembered shows the cancel text and no button.
    const bool waiting =
        status == u"cancel_requested" || m_state->cancelRequestedRunIds().contains(runId);
    // The runs come from activeRuns, which lets three statuses through, so one that is neither
    // waiting nor queued is running.
    auto *line = new QLabel(waiting               ? texts.roomCancelRequested()
                            : status == u"queued" ? texts.roomQueued()
                                                  : texts.roomRunning());
    line->setObjectName(u"room-controls-run-status"_s);
    line->setProperty("tone", u"muted"_s);
    text->addWidget(id);
    text->addWidget(line);
    layout->addLayout(text, 1);
    if (cancellable && !waiting) {
        auto *cancel = new QPushButton(texts.roomCancelTask());
        cancel->setObjectName(u"room-controls-cancel-"_s + runId);
        cancel->setProperty("variant", u"outlined"_s);
        cancel->setIcon(ChatGlyphs::themedIcon(ChatGlyphs::Glyph::stop, 16, this));
        // During a save the state drops a further change without an error, so the button is
        // switched off to match.
        cancel->setEnabled(!m_state->isBusy());
        const QPointer<RoomControlsState> state = m_state;
        connect(cancel, &QPushButton::clicked, this, [state, runId] {
            if (state)
                runDetached(state->cancelRun(runId), u"room controls: cancel"_s);
        });
        layout->addWidget(cancel, 0, Qt::AlignVCenter);
    }
    return card;
}

void RoomControlsPage::refresh()
{
    // The scope follower is a member set up before the constructor's body, so m_state may still be
    // null when it calls.
    if (!m_state)
        return;
    const bool zh = chinese();
    const AppStrings &strings = zh ? AppStrings::chinese() : AppStrings::english();
    const ChatTexts texts(strings);
    const RoomControlsState &state = *m_state;
    m_bar->setTitle(texts.modelsAndTasks());
    m_refresh->setToolTip(texts.roomRefresh());
    m_refresh->setAccessibleName(texts.roomRefresh());
    m_refresh->setIcon(ChatGlyphs::themedIcon(ChatGlyphs::Glyph::refresh, 20, this));
    m_refresh->setEnabled(!state.isBusy());
    m_busy->setVisible(state.isBusy());
    m_error->setVisible(state.error().has_value());
    m_error->setText(state.error().value_or(QString()));

    // The lists are short: built again on every change.
    while (QLayoutItem *item = m_contentLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // One copy serves the whole rebuild. It is empty until a load succeeds and again once the
    // account scope has changed; the loading bar appears only when no error explains the gap.
    const std::optional<Json> data = state.data();
    if (!data) {
        if (!state.error()) {
            auto *loading = new QProgressBar;
            loading->setObjectName(u"room-controls-loading"_s);
            loading->setRange(0, 0);
            loading->setTextVisible(false);
            loading->setMaximumHeight(4);
            m_contentLayout->addWidget(loading);
        }
        return;
    }
    // Worked out once for the room and handed to each member's card.
    const QSet<QString> busy = RoomMemberModelCard::busyParticipantsOf(*data);
    m_contentLayout->addWidget(heading(texts.roomMemberModels(), this));
    const QPointer<RoomControlsState> guarded = m_state;
    for (const Json &member : AgenticJson::records(*data, "roster")) {
        if (textIn(member, "kind") != u"agent")
            continue;
        auto *card = new RoomMemberModelCard;
        card->setObjectName(u"room-controls-member-"_s + textIn(member, "participantId"));
        // The callback keeps its own copy of member, since it runs after this loop and its data
        // are gone.
        card->setContent(RoomMemberModelCard::contentFor(member, *data, busy, state.isBusy(), zh),
                         [guarded, member](const QString &id) {
                             if (guarded)
                                 runDetached(guarded->selectMemberModel(member, id),
                                             u"room controls: member model"_s);
                         });
        m_contentLayout->addWidget(card);
    }
    m_contentLayout->addSpacing(kPaddingM);
    m_contentLayout->addWidget(heading(texts.roomActiveTasks(), this));
    const QList<Json> runs = RoomControlsState::activeRuns(*data);
    if (runs.isEmpty()) {
        auto *none = new QLabel(texts.roomNoActiveTasks());
        none->setObjectName(u"room-controls-no-tasks"_s);
        none->setProperty("tone", u"muted"_s);
        m_contentLayout->addWidget(none);
    }
    for (const Json &run : runs) {
        // A JSON true is needed for the button: a missing key, the number 1 or the text "true" all
        // count as not cancellable.
        const Json *cancellable = JsonRead::find(run, "cancellable");
        m_contentLayout->addWidget(
            runCard(textIn(run, "runId"),
                    textIn(run, "status"),
                    cancellable && cancellable->is_boolean() && cancellable->get<bool>()));
    }
}
