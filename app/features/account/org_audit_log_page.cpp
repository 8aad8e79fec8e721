/*
 * Shows the audit log as a filter field, a list of cards that can be pulled to reload, and a
 * button for the next page. User input goes to OrgAuditLogPageState, and its signals bring the
 * results back: eventsReplaced and eventsAppended update the list model, while changed runs
 * refresh(). That method rewrites texts, filter options and visibility from the state alone. The
 * scope follower calls it as well, so it must stay repeatable at any time.
 */
#include "features/account/org_audit_log_page.h"

#include "core/detached_task.h"
#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "core/theme/vantle_tokens.h"
#include "features/account/account_texts.h"
#include "features/account/org_audit_event_delegate.h"
#include "features/account/org_audit_event_model.h"
#include "features/account/org_audit_format.h"
#include "features/account/org_audit_log_page_state.h"
#include "features/account/org_inline_error_view.h"
#include "platform/controls/circular_progress_indicator.h"
#include "platform/controls/control_icons.h"
#include "platform/controls/pull_to_refresh.h"
#include "platform/desktop/modal_select_field.h"

#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace VantleToken;

namespace {

// Used for the spinner's fixed size and again in refresh() to place it, so both stay in step.
constexpr int kSpinnerSize = 16;

} // namespace

// The retry callback handed to the base reads m_state, which is set only after the base is
// constructed, so it must not run before then.
OrgAuditLogPage::OrgAuditLogPage(AuthSessionController &session,
                                 OrgManagementService &service,
                                 std::function<void()> signIn,
                                 QWidget *parent)
    : OrgStatePage(
          {.error = u"org-audit-error"_s},
          std::move(signIn),
          [this] { runDetached(m_state->load(true), u"[account] audit log"_s); },
          parent)
    , m_state(new OrgAuditLogPageState(session, service, this))
{
    setObjectName(u"org-audit-log-page"_s);
    // Comes before the connections and start(), because the handlers use m_model and refresh()
    // uses the widgets.
    setupContent();
    connect(m_state, &OrgAuditLogPageState::changed, this, [this] { refresh(); });
    connect(m_state, &OrgAuditLogPageState::eventsAppended, this, [this](qsizetype first) {
        m_model->appendFrom(m_state->events(), first);
    });
    connect(m_state, &OrgAuditLogPageState::eventsReplaced, this, [this] {
        m_model->setEvents(m_state->events());
    });
    // load() emits changed() before it waits for the service, so the connections must already
    // exist.
    m_state->start();
    // When nobody is signed in, start() emits nothing, and this call alone brings the page to its
    // first state.
    refresh();
}

OrgAuditLogPage::~OrgAuditLogPage() = default;

void OrgAuditLogPage::setupContent()
{
    // Created without a parent and handed to the base by setContent() once it is filled.
    m_content = new QWidget;
    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(kPaddingL, kPaddingL, kPaddingL, kPaddingL);
    column->setSpacing(12);
    m_filter = new ModalSelectField;
    m_filter->setObjectName(u"org-audit-filter"_s);
    m_filter->setOptionsKey(u"org-audit-filter-options"_s);
    m_filter->setValue(QVariant(kAllActions));
    m_filter->setOnChangedAs<int>([this](const int &value) {
        // kAllActions becomes an empty optional, which means no filter. Any other value is cast
        // straight back to the enumerator that refresh() stored in the option.
        const std::optional<OrgAuditAction> filter =
            value == kAllActions
                ? std::nullopt
                : std::optional<OrgAuditAction>(static_cast<OrgAuditAction>(value));
        m_filter->setValue(QVariant(value));
        runDetached(m_state->setFilter(filter), u"[account] audit log"_s);
    });
    column->addWidget(m_filter);
    column->addWidget(inlineError());
    m_empty = new QLabel;
    m_empty->setObjectName(u"org-audit-empty"_s);
    m_empty->setMargin(20);
    column->addWidget(m_empty);

    m_list = cardList(u"org-audit-list"_s);
    m_model = new OrgAuditEventModel(this);
    m_list->setModel(m_model);
    m_delegate = new OrgAuditEventDelegate(m_list);
    m_list->setItemDelegate(m_delegate);
    // The layout takes this wrapper, not the list itself. The load is returned rather than
    // detached, so the control receives the task it started.
    m_pull = new PullToRefresh(m_list, [this] { return m_state->load(true); });
    m_pull->setObjectName(u"org-audit-pull"_s);
    column->addWidget(m_pull, 1);

    m_loadMore = new QPushButton;
    m_loadMore->setObjectName(u"org-audit-load-more"_s);
    m_loadMore->setProperty("variant", u"outlined"_s);
    m_loadMore->setMinimumHeight(kControlHeight);
    // A child of the button but in no layout, so refresh() has to position it by hand.
    m_loadMoreSpinner = new CircularProgressIndicator(m_loadMore);
    m_loadMoreSpinner->setFixedSize(kSpinnerSize, kSpinnerSize);
    m_loadMoreSpinner->setStrokeWidth(2);
    m_loadMoreSpinner->hide();
    // The spacer is 4 - 12 = -8. It takes back most of the column's spacing, so the button sits
    // closer to the list than the other rows do to each other.
    column->addSpacing(4 - column->spacing());
    column->addWidget(m_loadMore);
    connect(m_loadMore, &QPushButton::clicked, this, [this] {
        // Asks for the next page, but the state starts from the first one if the filter or
        // organisation has changed since.
        runDetached(m_state->load(false), u"[account] audit log"_s);
    });

    setContent(m_content);
}

void OrgAuditLogPage::refresh()
{
    const AppStrings &table = strings(this);
    const AccountTexts texts(table);
    appBar()->setTitle(texts.settingsAuditLogLabel());

    // Rebuilt on each refresh because the labels depend on the language.
    QList<ModalSelectOption> options{ModalSelectOption::of(kAllActions, texts.auditAllActions())};
    for (OrgAuditAction action : orgAuditFilterActions())
        options.append(ModalSelectOption::of(static_cast<int>(action),
                                             OrgAuditFormat::actionLabel(table, action)));
    m_filter->setLabel(texts.auditActionFilterLabel());
    m_filter->setAccessibleName(texts.auditActionFilterLabel());
    m_filter->setOptions(options);
    const std::optional<OrgAuditAction> filter = m_state->filter();
    m_filter->setValue(QVariant(filter ? static_cast<int>(*filter) : kAllActions));

    const QList<OrgAuditEvent> &events = m_state->events();
    // With nothing listed, a failure fills the page even while a retry runs.
    const std::optional<QString> &error = m_state->errorMessage();
    // loaded means there are events, so an empty log that loaded well has loaded, loading and
    // failed all false. On a false result the widgets below keep what they last showed.
    if (!showState({.signedIn = m_state->isSignedIn(),
                    .loaded = !events.isEmpty(),
                    .loading = m_state->isLoading() && !error,
                    .failed = error.has_value()},
                   error))
        return;
    m_empty->setText(texts.auditNoEvents());
    m_empty->setVisible(events.isEmpty());
    m_list->setAccessibleName(texts.settingsAuditLogLabel());

    const bool more = m_state->nextCursor().has_value();
    const bool loading = m_state->isLoading();
    m_loadMore->setVisible(more);
    m_loadMore->setEnabled(!loading);
    // The leading spaces leave room for the spinner, which is drawn over the button.
    m_loadMore->setText(loading ? u"      "_s + texts.auditLoading() : texts.auditLoadMore());
    m_loadMore->setAccessibleName(loading ? texts.auditLoading() : texts.auditLoadMore());
    const VantleAppTheme &theme = ThemeScope::of(this);
    m_loadMore->setIcon(loading ? QIcon()
                                : ControlIcons::icon(ControlIcons::Glyph::chevronDown,
                                                     18,
                                                     theme.components.iconButton.foreground,
                                                     theme.colors.textDisabled,
                                                     devicePixelRatioF()));
    // The old cursor stays until a new page arrives, so the spinner also shows while the first
    // page is being reloaded.
    m_loadMoreSpinner->setVisible(more && loading);
    // Puts the spinner just left of where the centred text would start without its leading spaces.
    // With a button 200 wide and text 80 wide, x is (200 - 80) / 2 - 16 = 44, so the spinner ends
    // at 60.
    const int textWidth = m_loadMore->fontMetrics().horizontalAdvance(texts.auditLoading());
    m_loadMoreSpinner->move((m_loadMore->width() - textWidth) / 2 - kSpinnerSize,
                            (m_loadMore->height() - kSpinnerSize) / 2);
}
