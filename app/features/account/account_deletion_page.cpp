/*
 * Puts the account deletion page together and keeps it in step with its page state. The
 * constructor builds the widgets once, subscribes to the state, starts it and draws the first
 * view; from then on each changed() signal leads to refresh(). That method shows progress, a load
 * failure or the content, and within the content either the request form or the status of an open
 * request. Cards with data in them are replaced by rebuildCards() only when the eligibility or the
 * language has changed. Buttons start operations on the state, and their results come back through
 * its signals.
 */
#include "features/account/account_deletion_page.h"

#include "core/detached_task.h"
#include "core/strings/app_strings_scope.h"
#include "core/theme/scaled_font.h"
#include "core/theme/theme_scope.h"
#include "core/theme/vantle_tokens.h"
#include "features/account/account_deletion_business_section.h"
#include "features/account/account_deletion_cards.h"
#include "features/account/account_deletion_form.h"
#include "features/account/account_deletion_format.h"
#include "features/account/account_deletion_page_state.h"
#include "features/account/account_deletion_section_card.h"
#include "features/account/account_texts.h"
#include "platform/controls/circular_progress_indicator.h"
#include "platform/controls/pull_to_refresh.h"
#include "platform/controls/tech_background.h"
#include "platform/controls/wrapped_label.h"
#include "platform/desktop/app_toast.h"
#include "platform/external_link.h"

#include <QAccessible>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;
using namespace VantleToken;

namespace {

// The upper limit that eventFilter() puts on the width of the column.
constexpr int kContentMaxWidth = 720;
const QString kWhat = u"[account] deletion"_s;

// The button is created without a label, since refresh() and refreshStatus() set the texts in the
// current language.
QPushButton *outlinedButton(const QString &name)
{
    auto *button = new QPushButton;
    button->setObjectName(name);
    button->setProperty("variant", u"outlined"_s);
    return button;
}

// Removes and deletes every item of layout.
void clear(QVBoxLayout *layout)
{
    // takeAt() returns null once the layout is empty, which ends the loop. An item that has been
    // taken belongs to the caller, so both it and its widget are deleted here. Widgets inside a
    // nested layout would not be reached, so put whole cards into these layouts.
    while (QLayoutItem *item = layout->takeAt(0)) {
        // The deletion is immediate, so old and new cards are never on screen together. It also
        // means that clear() must not be reached from a signal handler of a widget inside one of
        // these cards.
        delete item->widget();
        delete item;
    }
}

// The last enumerator leaves the switch and is answered after it, which gives every path a return
// without a default.
QString messageText(const AccountTexts &texts, AccountDeletionPageState::Message message)
{
    using Message = AccountDeletionPageState::Message;
    switch (message) {
    case Message::loadFailed:
        return texts.deletionLoadFailed();
    case Message::reauthIncomplete:
        return texts.deletionReauthIncomplete();
    case Message::rateLimited:
        return texts.deletionRateLimited();
    case Message::requestFailed:
        return texts.deletionRequestFailed();
    case Message::resendFailed:
        return texts.deletionEmailNotSent();
    case Message::cancelFailed:
        break;
    }
    return texts.deletionCancelFailed();
}

// The address is used for the message that the e-mail was sent; the other messages ignore it.
QString statusText(const AppStrings &strings,
                   AccountDeletionPageState::StatusMessage message,
                   const QString &email)
{
    using StatusMessage = AccountDeletionPageState::StatusMessage;
    const AccountTexts texts(strings);
    switch (message) {
    case StatusMessage::deliveryFailed:
        return texts.deletionEmailNotSent();
    case StatusMessage::linkExpired:
        return texts.deletionLinkExpired();
    case StatusMessage::emailSent:
        return strings.accountDeletionEmailSent(email);
    case StatusMessage::openLink:
        return texts.deletionOpenLink();
    case StatusMessage::refreshHint:
        break;
    }
    return texts.deletionRefreshHint();
}

} // namespace

// The state is created in the initialiser list because setupContent() passes it by reference to
// the business section and the form. It is a child of the page, so it needs no explicit deletion.
AccountDeletionPage::AccountDeletionPage(AccountDeletionService &service,
                                         AuthSessionController &session,
                                         QString privacyPolicyUrl,
                                         AppClock &clock,
                                         QWidget *parent)
    : PageScaffold(new PageAppBar, new QWidget, parent)
    , m_state(new AccountDeletionPageState(service, session, clock, this))
    , m_privacyPolicyUrl(std::move(privacyPolicyUrl))
{
    setObjectName(u"account-deletion-page"_s);
    setupContent();
    // Both connections are made before start(), so a signal emitted during the start is not lost.
    connect(m_state, &AccountDeletionPageState::changed, this, [this] { refresh(); });
    connect(m_state, &AccountDeletionPageState::requestCanceled, this, [this] {
        AppToast::show(this, AccountTexts::of(this).deletionCanceledToast(), AppToastTone::success);
    });
    m_state->start();
    // Draws the first view even if start() has not emitted changed().
    refresh();
}

AccountDeletionPage::~AccountDeletionPage() = default;

// Builds the widget tree once and leaves most texts empty for refresh(). Progress, failure and
// content are siblings in one column, and refresh() makes one of them visible at a time.
void AccountDeletionPage::setupContent()
{
    auto *bodyLayout = new QVBoxLayout(body());
    bodyLayout->setContentsMargins(0, 0, 0, 0);

    m_column = new QWidget;
    m_column->setObjectName(u"account-deletion-column"_s);
    auto *items = new QVBoxLayout(m_column);
    items->setContentsMargins(0, 0, 0, 0);
    items->setSpacing(kPaddingM);

    m_progress = new QWidget;
    auto *progress = new QVBoxLayout(m_progress);
    progress->setContentsMargins(0, 96, 0, 96);
    auto *indicator = new CircularProgressIndicator;
    indicator->setObjectName(u"account-deletion-progress"_s);
    progress->addWidget(indicator, 0, Qt::AlignCenter);
    m_progressLabel = wrappedLabel(u"account-deletion-progress-label"_s, u"muted"_s);
    m_progressLabel->setAlignment(Qt::AlignCenter);
    progress->addWidget(m_progressLabel);
    items->addWidget(m_progress);

    m_failure = new QWidget;
    m_failure->setObjectName(u"account-deletion-load-failure"_s);
    auto *failure = new QVBoxLayout(m_failure);
    failure->setContentsMargins(0, 64, 0, 64);
    failure->setSpacing(kPaddingM);
    failure->addWidget(new AccountDeletionHeadingIcon(AccountDeletionHeadingIcon::Glyph::warning,
                                                      AccountDeletionHeadingIcon::Role::error),
                       0,
                       Qt::AlignCenter);
    m_failureMessage = wrappedLabel(u"account-deletion-load-failure-message"_s);
    m_failureMessage->setAlignment(Qt::AlignCenter);
    failure->addWidget(m_failureMessage);
    m_failureRetry = outlinedButton(u"account-deletion-retry"_s);
    connect(m_failureRetry, &QPushButton::clicked, this, [this] {
        // The same load serves this button, the refresh button of the status card and the pull
        // gesture.
        runDetached(m_state->load(), kWhat);
    });
    failure->addWidget(m_failureRetry, 0, Qt::AlignCenter);
    items->addWidget(m_failure);

    m_content = new QWidget;
    auto *content = new QVBoxLayout(m_content);
    content->setContentsMargins(0, 0, 0, 0);
    content->setSpacing(kPaddingM);
    m_headline = wrappedLabel(u"account-deletion-headline"_s);
    QFont headline = m_headline->font();
    headline = scaledFont(headline, 1.6);
    headline.setWeight(QFont::ExtraBold);
    m_headline->setFont(headline);
    content->addWidget(m_headline);
    m_intro = wrappedLabel(u"account-deletion-intro"_s, u"muted"_s);
    content->addWidget(m_intro);
    // This layout and m_bottomCards start empty and are filled by rebuildCards(). The business
    // section stands between them as a lasting widget, so replacing the cards does not disturb the
    // order on the page.
    m_topCards = new QVBoxLayout;
    m_topCards->setSpacing(kPaddingM);
    content->addLayout(m_topCards);
    // The business section and the form work on the same state object as the page, so none of them
    // has to pass values to another.
    m_business = new AccountDeletionBusinessSection(*m_state);
    content->addWidget(m_business);
    m_bottomCards = new QVBoxLayout;
    m_bottomCards->setSpacing(kPaddingM);
    content->addLayout(m_bottomCards);
    m_inlineError = wrappedLabel(u"account-deletion-error"_s);
    m_inlineError->setMargin(kPaddingM);
    content->addWidget(m_inlineError);
    content->addSpacing(kPaddingS);
    m_form = new AccountDeletionForm(*m_state);
    content->addWidget(m_form);
    m_status = setupStatus();
    content->addWidget(m_status);
    items->addWidget(m_content);
    // Takes up spare height, so short content stays at the top of the viewport.
    items->addStretch();

    m_holder = new QWidget;
    auto *centred = new QHBoxLayout(m_holder);
    // eventFilter() subtracts the left and right margins set here as 2 * kPaddingL, so the two
    // places have to change together.
    centred->setContentsMargins(kPaddingL, kPaddingM, kPaddingL, kGapSection);
    centred->addWidget(m_column, 0, Qt::AlignHCenter);
    // The column takes the width there is, up to its maximum, whatever its texts ask for.
    m_holder->installEventFilter(this);
    auto *scroll = new QScrollArea;
    scroll->setObjectName(u"account-deletion-list"_s);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The column is fitted to the width of the holder, so there is nothing to scroll to sideways.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(m_holder);
    scroll->viewport()->setAutoFillBackground(false);
    // QScrollArea::setWidget() switches background filling on for its widget, so this has to come
    // after it. With viewport and holder unfilled, the background behind the list stays visible.
    m_holder->setAutoFillBackground(false);
    // The callback returns the task of the load instead of detaching it as the buttons do, which
    // gives the pull control something to follow until the load ends.
    m_pull = new PullToRefresh(scroll, [this] { return m_state->load(); });
    m_pull->setObjectName(u"account-deletion-pull"_s);
    bodyLayout->addWidget(new TechBackground(m_pull));
}

// Creates the card for an open request without any request data; refreshStatus() fills it in. The
// caller places the returned card in the content below the form, and refresh() shows one of the
// two.
QWidget *AccountDeletionPage::setupStatus()
{
    auto *card = new AccountDeletionSectionCard;
    card->setObjectName(u"account-deletion-status"_s);
    auto *heading = new QHBoxLayout;
    heading->setSpacing(kPaddingM);
    heading->addWidget(new AccountDeletionHeadingIcon(AccountDeletionHeadingIcon::Glyph::status,
                                                      AccountDeletionHeadingIcon::Role::secondary),
                       0,
                       Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(kPaddingXs);
    m_statusTitle = wrappedLabel(u"account-deletion-status-title"_s);
    QFont bold = m_statusTitle->font();
    bold.setWeight(QFont::Bold);
    m_statusTitle->setFont(bold);
    texts->addWidget(m_statusTitle);
    m_statusMessage = wrappedLabel(u"account-deletion-status-message"_s, u"muted"_s);
    texts->addWidget(m_statusMessage);
    heading->addLayout(texts, 1);
    card->column()->addLayout(heading);
    m_scheduled = wrappedLabel(u"account-deletion-scheduled"_s);
    card->column()->addWidget(m_scheduled);
    m_deadline = wrappedLabel(u"account-deletion-deadline"_s);
    card->column()->addWidget(m_deadline);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(kPaddingS);
    m_resend = outlinedButton(u"account-deletion-resend"_s);
    connect(m_resend, &QPushButton::clicked, this, [this] {
        runDetached(m_state->resendVerificationEmail(), kWhat);
    });
    m_refreshStatus = outlinedButton(u"account-deletion-refresh"_s);
    connect(m_refreshStatus, &QPushButton::clicked, this, [this] {
        runDetached(m_state->load(), kWhat);
    });
    m_cancel = outlinedButton(u"account-deletion-cancel-request"_s);
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        runDetached(m_state->cancelRequest(), kWhat);
    });
    for (QPushButton *button : {m_resend, m_refreshStatus, m_cancel})
        buttons->addWidget(button);
    // Keeps the buttons together at the start of the row. Hidden ones take no space, so the others
    // close up.
    buttons->addStretch();
    card->column()->addLayout(buttons);
    return card;
}

bool AccountDeletionPage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_holder && event->type() == QEvent::Resize) {
        // With 900 of room the column gets 720, with 500 it gets 500. A holder narrower than its
        // margins gives a negative room, which the clamp turns into 0.
        const int room = m_holder->width() - 2 * kPaddingL;
        m_column->setFixedWidth(std::clamp(room, 0, kContentMaxWidth));
    }
    // The resize is only observed here; the holder still has to receive it to lay out its own
    // content.
    return PageScaffold::eventFilter(watched, event);
}

// Brings the whole page in line with the state, the language and the theme. It can run any number
// of times, and the order matters: cards are rebuilt before the business section is refreshed, and
// parts that need an overview come after the early return.
void AccountDeletionPage::refresh()
{
    const AppStrings &table = strings(this);
    const AccountTexts texts(table);
    appBar()->setTitle(texts.deleteAccountLabel());
    m_progressLabel->setText(texts.deletionChecking());
    m_progress->setAccessibleName(texts.deletionChecking());
    m_failureRetry->setText(table.retryLabel());

    const std::optional<AccountDeletionOverview> &overview = m_state->overview();
    const std::optional<AccountDeletionPageState::Message> &message = m_state->message();
    // Exactly one of the three is visible: progress while loading without an overview, failure
    // when not loading without one, and content as soon as there is one. A reload with an overview
    // present therefore leaves the content on screen.
    m_progress->setVisible(!overview && m_state->isLoading());
    m_failure->setVisible(!overview && !m_state->isLoading());
    m_content->setVisible(overview.has_value());
    // Everything below reads the overview, so the method has to stop here without one. If the
    // state gives no message, the general load failure text stands in.
    if (!overview) {
        m_failureMessage->setText(message ? messageText(texts, *message)
                                          : texts.deletionLoadFailed());
        return;
    }

    m_headline->setText(texts.deletionHeadline());
    m_intro->setText(texts.deletionIntro());
    // Other changes, such as a busy state or a ticked box, keep the existing widgets and with them
    // the keyboard focus. A new theme needs no rebuild either.
    if (m_builtRevision != m_state->eligibilityRevision() || m_builtChinese != table.isChinese())
        rebuildCards();
    const bool open = overview->openRequest.has_value();
    // An open request replaces the choices, so the section is hidden then, as it is when there are
    // no business organisations. Its refresh comes after rebuildCards(), which creates the blocks
    // it works on.
    m_business->setVisible(!open && !overview->eligibility.businessOrganizations.isEmpty());
    m_business->refresh();

    const QString error = message ? messageText(texts, *message) : QString();
    // refresh() runs for many unrelated changes, and the comparison keeps an unchanged error from
    // being announced again. When the message goes away the text is emptied, so the same error is
    // announced anew if it comes back later.
    if (error != m_inlineError->text()) {
        m_inlineError->setText(error);
        if (!error.isEmpty()) {
            // A live region: assistive technology announces the new message.
            QAccessibleEvent event(m_inlineError, QAccessible::Alert);
            QAccessible::updateAccessibility(&event);
        }
    }
    m_inlineError->setVisible(message.has_value());
    // The colours are written into the style sheet as values, so it has to be set again for a new
    // theme. Where the theme has no valid container colours, the plain error colours are used.
    const VantleColorScheme &scheme = ThemeScope::of(this).scheme;
    m_inlineError->setStyleSheet(
        u"QLabel { background: %1; color: %2; border-radius: 12px; }"_s.arg(
            (scheme.errorContainer.isValid() ? scheme.errorContainer : scheme.error)
                .name(QColor::HexArgb),
            (scheme.onErrorContainer.isValid() ? scheme.onErrorContainer : scheme.onError)
                .name(QColor::HexArgb)));

    // The form is hidden rather than removed, and it is refreshed even then, so it is up to date
    // when the request is no longer open.
    m_form->setVisible(!open);
    m_form->refresh();
    m_status->setVisible(open);
    // refreshStatus() reads the open request without checking it, so this condition is its
    // precondition.
    if (open)
        refreshStatus();
}

// Must be called only while the overview holds an open request. It also reads statusMessage()
// unchecked, so the state has to supply one whenever a request is open.
void AccountDeletionPage::refreshStatus()
{
    const AppStrings &table = strings(this);
    const AccountTexts texts(table);
    const AccountDeletionRequestSummary &request = *m_state->overview()->openRequest;
    m_statusTitle->setText(AccountDeletionFormat::statusLabel(table, request.status));
    m_statusMessage->setText(statusText(table, *m_state->statusMessage(), m_state->accountEmail()));
    // Without an execution date the line is hidden and keeps its previous text, which is replaced
    // before it is shown again. The deadline below is part of every request and stays visible.
    m_scheduled->setVisible(request.executeAfter.has_value());
    if (request.executeAfter) {
        m_scheduled->setText(table.accountDeletionScheduledFor(
            AccountDeletionFormat::formatDateTime(table, *request.executeAfter)));
    }
    m_deadline->setText(table.accountDeletionResponseDeadline(
        AccountDeletionFormat::formatDateTime(table, request.deadlineAt)));

    const bool busy = m_state->isBusy();
    const bool loading = m_state->isLoading();
    m_resend->setText(texts.deletionResend());
    // Sending the e-mail again makes sense only while the request waits for its verification, so
    // the button is hidden in the other statuses.
    m_resend->setVisible(request.status == AccountDeletionStatus::pendingEmailVerification);
    m_resend->setEnabled(!busy && !loading);
    m_refreshStatus->setText(texts.deletionRefreshStatus());
    m_refreshStatus->setEnabled(!busy && !loading);
    m_cancel->setText(texts.deletionCancelRequest());
    // Visibility follows the status and the enabled state follows the running operation, so a
    // cancellable request keeps its button, greyed out, while the state is busy.
    m_cancel->setVisible(AccountDeletionFormat::canCancel(request.status));
    // A running load does not hold back a cancellation.
    m_cancel->setEnabled(!busy);
    const QString error = ThemeScope::of(this).scheme.error.name(QColor::HexArgb);
    // The rule covers the enabled button alone, so a disabled one keeps its usual look. The colour
    // is a fixed value here and is renewed by the next refresh.
    m_cancel->setStyleSheet(u"QPushButton:enabled { color: %1; border-color: %1; }"_s.arg(error));
}

// Replaces the cards above and below the business section and has that section rebuild its own
// blocks. It needs an overview, which refresh() has checked before the call.
void AccountDeletionPage::rebuildCards()
{
    const AppStrings &table = strings(this);
    const AccountDeletionEligibility &eligibility = m_state->overview()->eligibility;
    // Records what the cards are built from, so the next refresh() with the same revision and
    // language skips the rebuild.
    m_builtRevision = m_state->eligibilityRevision();
    m_builtChinese = table.isChinese();

    clear(m_topCards);
    m_topCards->addWidget(AccountDeletionCards::irreversibleNotice(table));
    // Linux has no store subscription page to send the user to: no store button.
    m_topCards->addWidget(AccountDeletionCards::billingSummary(table, eligibility.billing, {}));
    m_topCards->addWidget(AccountDeletionCards::workspaceSummary(table, eligibility));
    // A card whose list would be empty is left out, and the same goes for the shared organisations
    // and the blockers below.
    if (!eligibility.personalWorkspaces.isEmpty()) {
        m_topCards->addWidget(
            AccountDeletionCards::personalWorkspaces(table, eligibility.personalWorkspaces));
    }
    if (eligibility.membershipOnlyOrganizationCount() > 0)
        m_topCards->addWidget(AccountDeletionCards::sharedOrganizations(table));

    m_business->rebuild(table);

    clear(m_bottomCards);
    if (!eligibility.blockers.isEmpty())
        m_bottomCards->addWidget(AccountDeletionCards::blockers(table, eligibility.blockers));
    // The retention card is added last and without a condition. Its callback captures the page,
    // which is sound because the card is a descendant of the page and cannot outlive it.
    m_bottomCards->addWidget(
        AccountDeletionCards::retention(table, [this] { openExternal(m_privacyPolicyUrl); }));
}

// A link that opens gives no feedback on the page; a failure is reported in a toast, since the
// click would otherwise seem to have had no effect.
void AccountDeletionPage::openExternal(const QString &url)
{
    if (!openExternalLink(url))
        AppToast::show(this, AccountTexts::of(this).deletionLinkFailed(), AppToastTone::error);
}
