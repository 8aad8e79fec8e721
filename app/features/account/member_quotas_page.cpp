/*
 * Builds the quota page's widgets once and then redraws them from MemberQuotasPageState each time
 * that emits changed. Data flows one way: load() fills the state's snapshot, and refresh() copies
 * it into the labels and the list model. Control flows back from a card button or the Enter key
 * through openFor() to a dialog; a save made there goes through the state, whose reload comes back
 * as further changed signals. The widgets must exist before the first refresh(), so setup precedes
 * connecting and loading.
 */
#include "features/account/member_quotas_page.h"

#include "core/app_exception.h"
#include "core/credit_units.h"
#include "core/detached_task.h"
#include "core/strings/app_strings_scope.h"
#include "core/theme/scaled_font.h"
#include "core/theme/vantle_tokens.h"
#include "features/account/account_texts.h"
#include "features/account/member_activity_dialog.h"
#include "features/account/member_quota_card_delegate.h"
#include "features/account/member_quota_dialog.h"
#include "features/account/member_quota_list_model.h"
#include "features/account/member_quotas_page_state.h"
#include "features/account/org_card_frame.h"
#include "features/account/org_inline_error_view.h"
#include "platform/controls/pull_to_refresh.h"
#include "platform/desktop/app_dialogs.h"

#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QPointer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace VantleToken;

// The reload callback passed to the base reads m_state, which is created only after the base has
// been built, so it must not be called during the base's construction.
MemberQuotasPage::MemberQuotasPage(AuthSessionController &session,
                                   OrgManagementService &service,
                                   std::function<void()> signIn,
                                   QWidget *parent)
    : OrgStatePage(
          {.error = u"member-quotas-error"_s, .progress = u"member-quotas-progress"_s},
          std::move(signIn),
          [this] { runDetached(m_state->load(), u"[account] member quotas"_s); },
          parent)
    , m_session(session)
    , m_service(service)
    , m_state(new MemberQuotasPageState(session, service, this))
{
    setObjectName(u"member-quotas-page"_s);
    setupContent();
    // Connected before start(), because load() runs up to its first wait inside that call and
    // already emits changed there. When nobody is signed in, start() does nothing, and the
    // refresh() after it is what draws the page.
    connect(m_state, &MemberQuotasPageState::changed, this, [this] { refresh(); });
    m_state->start();
    refresh();
}

MemberQuotasPage::~MemberQuotasPage() = default;

void MemberQuotasPage::setupContent()
{
    // The labels are created without a parent and become children of m_content or the card when
    // the layout installed there takes them. Their texts are left to refresh(), which can run
    // again without rebuilding anything.
    m_content = new QWidget;
    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(kPaddingL, kPaddingL, kPaddingL, 0);
    column->setSpacing(kPaddingM);
    column->addWidget(inlineError());
    m_intro = new QLabel;
    m_intro->setObjectName(u"member-quotas-intro"_s);
    m_intro->setWordWrap(true);
    m_intro->setProperty("tone", u"muted"_s);
    column->addWidget(m_intro);

    m_quotaCard = new OrgCardFrame;
    m_quotaCard->setObjectName(u"member-quotas-org-card"_s);
    auto *card = new QVBoxLayout(m_quotaCard);
    card->setContentsMargins(kPaddingL, kPaddingL, kPaddingL, kPaddingL);
    card->setSpacing(kPaddingXs);
    m_quotaTitle = new QLabel;
    m_quotaTitle->setObjectName(u"member-quotas-org-title"_s);
    // This bold font is used again for m_heading below.
    QFont bold = m_quotaTitle->font();
    bold.setBold(true);
    m_quotaTitle->setFont(bold);
    m_quotaCycle = new QLabel;
    m_quotaCycle->setObjectName(u"member-quotas-org-cycle"_s);
    m_quotaCycle->setProperty("tone", u"muted"_s);
    m_quotaFigures = new QLabel;
    m_quotaFigures->setObjectName(u"member-quotas-org-figures"_s);
    QFont large = m_quotaFigures->font();
    large = scaledFont(large, 1.5);
    large.setBold(true);
    m_quotaFigures->setFont(large);
    card->addWidget(m_quotaTitle);
    card->addWidget(m_quotaCycle);
    card->addWidget(m_quotaFigures);
    column->addWidget(m_quotaCard);

    m_heading = new QLabel;
    m_heading->setObjectName(u"member-quotas-heading"_s);
    m_heading->setFont(bold);
    column->addWidget(m_heading);
    m_noMembers = new QLabel;
    m_noMembers->setObjectName(u"member-quotas-empty"_s);
    m_noMembers->setMargin(kPaddingL);
    column->addWidget(m_noMembers);

    m_list = cardList(u"member-quotas-list"_s);
    m_list->setAutoFillBackground(false);
    m_model = new MemberQuotaListModel(this);
    m_list->setModel(m_model);
    m_delegate = new MemberQuotaCardDelegate(m_list);
    m_list->setItemDelegate(m_delegate);
    // The filter lets the page see the list's key presses before the list handles them.
    m_list->installEventFilter(this);
    connect(m_delegate,
            &MemberQuotaCardDelegate::buttonClicked,
            this,
            [this](const QModelIndex &index, MemberQuotaCardDelegate::Button button) {
                openFor(index, button == MemberQuotaCardDelegate::Button::activity);
            });
    m_pull = new PullToRefresh(m_list, [this] { return m_state->load(); });
    m_pull->setObjectName(u"member-quotas-pull"_s);
    // The stretch of 1 gives the list the height that the widgets above, added with stretch 0,
    // leave over.
    column->addWidget(m_pull, 1);

    setContent(m_content);
}

void MemberQuotasPage::refresh()
{
    const AppStrings &table = strings(this);
    const AccountTexts texts(table);
    const bool personal = m_state->isPersonal();
    // Set before the early return below, so the title is also right while loading or after a
    // failure.
    appBar()->setTitle(personal ? texts.usageLimitTitle() : texts.memberQuotasTitle());

    // May be empty. The code after the showState() check dereferences it, and so relies on
    // showState() returning false when loaded is false.
    const std::optional<MemberQuotaSnapshot> &snapshot = m_state->snapshot();
    // Nothing loaded and no load running reads as a failure, with or without a message.
    if (!showState({.signedIn = m_state->isSignedIn(),
                    .loaded = snapshot.has_value(),
                    .loading = m_state->isLoading(),
                    .failed = true},
                   m_state->errorMessage(),
                   texts.quotasUnavailable()))
        return;
    m_intro->setText(personal ? texts.quotasIntroPersonal() : texts.quotasIntro());

    const std::optional<OrgQuota> &quota = snapshot->quota;
    m_quotaTitle->setText(personal ? texts.myLimitTitle() : texts.orgQuotaTitle());
    m_quotaCycle->setText(quota && quota->cycle
                              ? table.quotaCycle(quota->cycle->cycleStart, quota->cycle->cycleEnd)
                              : texts.noQuotaCycle());
    // The figures need both amounts: with a known spend but no total the label is hidden, not
    // filled with a made-up 0.
    const bool figures = quota && quota->usedUsd && quota->totalUsd;
    m_quotaFigures->setVisible(figures);
    if (figures) {
        m_quotaFigures->setText(formatCredits(*quota->usedUsd, table.creditsUnit(), 2, false) +
                                u" / "_s + formatCredits(*quota->totalUsd, table.creditsUnit()));
    }
    m_heading->setText(personal ? texts.myUsageHeading() : texts.membersHeading());
    m_list->setAccessibleName(m_heading->text());
    m_noMembers->setText(texts.noMembers());
    m_noMembers->setVisible(snapshot->members.isEmpty());

    // While a reload runs the list stays as it is; a new snapshot replaces it.
    const bool same = m_model->isPersonal() == personal &&
                      m_model->members().size() == snapshot->members.size() &&
                      m_model->members().constData() == snapshot->members.constData();
    // Copies of a QList share one buffer until one is modified, so equal data pointers mean the
    // model already holds this snapshot. The changed signal at the start of a reload therefore
    // leaves the rows alone, while a newly loaded snapshot has its own buffer and replaces them
    // even if its contents are equal.
    if (!same)
        m_model->setMembers(snapshot->members, personal);
}

void MemberQuotasPage::openFor(const QModelIndex &index, bool activity)
{
    // Enter can be pressed while the list has no current row; the index is then invalid and
    // nothing opens.
    if (!index.isValid())
        return;
    // A copy is taken, so a reload that replaces the rows cannot change the member an open dialog
    // works on.
    const MemberQuotaMember member =
        index.data(MemberQuotaListModel::MemberRole).value<MemberQuotaMember>();
    if (activity)
        runDetached(showActivity(member), u"[account] member activity"_s);
    else
        runDetached(edit(member), u"[account] member quota"_s);
}

bool MemberQuotasPage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Only the Shift bit is tested, since Enter on the keypad also carries the keypad
            // modifier. Returning true keeps the list from handling the key as well.
            openFor(m_list->currentIndex(), key->modifiers() & Qt::ShiftModifier);
            return true;
        }
    }
    return OrgStatePage::eventFilter(watched, event);
}

// The member is taken by value because a coroutine outlives the call that starts it, and a
// reference could dangle after the first wait.
QCoro::Task<> MemberQuotasPage::edit(MemberQuotaMember member)
{
    // The dialog may call save after the page and its state have gone, so the state is held by a
    // QPointer that then turns null.
    const QPointer<MemberQuotasPageState> state = m_state;
    // Copied out before the member is moved into the dialog below.
    const QString userId = member.userId;
    // This is an ordinary function returning a task, not a coroutine, so its captures are not
    // needed once it returns: saveQuota() takes its arguments by value. With the state gone it
    // throws at the call itself, before a task exists.
    auto save = [state, userId](MemberQuotaUpdate update) -> QCoro::Task<> {
        if (!state)
            throw AppException(MemberQuotasPageState::kScopeChanged);
        return state->saveQuota(std::move(update), userId);
    };
    auto *dialog = new MemberQuotaDialog(std::move(member), m_state->isPersonal(), save);
    AppDialogOptions options;
    options.anchorToWindow = true;
    options.name = u"member-quota-dialog"_s;
    // The page reloads from the save itself, so a dialog dismissed mid-save still does.
    QCoro::Task<std::optional<bool>> closing =
        showAppDialog<bool>(this, dialog, std::move(options));
    // No page member is used after this wait, so the page may be destroyed while the dialog is
    // open.
    co_await std::move(closing);
}

QCoro::Task<> MemberQuotasPage::showActivity(MemberQuotaMember member)
{
    auto *dialog = new MemberActivityDialog(std::move(member), m_service);
    AppDialogOptions options;
    options.anchorToWindow = true;
    options.name = u"member-activity-dialog"_s;
    QCoro::Task<std::optional<QVariant>> closing = showAppDialog(this, dialog, std::move(options));
    co_await std::move(closing);
}
