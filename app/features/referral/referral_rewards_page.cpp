/*
 * Shows the referral rewards page and builds it anew from ReferralRewardsPageState whenever that
 * object signals a change. Each changed() leads to refresh(), which turns the state's flags into
 * one body state, and showBody() then builds the matching view: sign-in, progress, error or the
 * full column. User actions run the other way: the buttons call the page's small action methods,
 * which hand the work to the state object without waiting for it. Views take their texts, theme
 * and text scale at the moment they are built, so a change of those goes through rebuild().
 */
#include "features/referral/referral_rewards_page.h"

#include "features/referral/poster/referral_poster_service.h"
#include "features/referral/referral_rewards_page_state.h"
#include "features/referral/referral_rewards_views.h"

#include "core/detached_task.h"
#include "core/strings/app_strings.h"
#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "core/theme/vantle_text_scale_boundary.h"
#include "core/theme/vantle_tokens.h"
#include "features/referral/texts/referral_texts.h"
#include "platform/desktop/app_toast.h"
#include "platform/desktop/page_app_bar.h"
#include "platform/desktop/page_scaffold.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace VantleToken;

namespace {

const QString kLogo = u":/assets/brand/logo.svg"_s;
constexpr int kCentredWidth = 520;
constexpr int kLogoSize = 48;

// An icon (the brand mark when empty), a message and one button, centred.
QWidget *centredView(QWidget *host,
                     const QString &name,
                     const QString &icon,
                     const QStringList &lines,
                     const QString &button,
                     std::function<void()> action)
{
    const VantleAppTheme &theme = ThemeScope::of(host);
    const qreal scale = VantleTextScaleBoundary::of(host);
    auto *view = new QWidget;
    view->setObjectName(name);
    auto *outer = new QHBoxLayout(view);
    outer->setContentsMargins(kPaddingXl, kPaddingXl, kPaddingXl, kPaddingXl);
    auto *inner = new QWidget;
    inner->setMaximumWidth(kCentredWidth);
    outer->addWidget(inner);
    auto *layout = new QVBoxLayout(inner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kSpace12);
    // This stretch and the one after the button share the spare height, which keeps the group in
    // the vertical middle.
    layout->addStretch();
    auto *glyph = new QLabel;
    glyph->setObjectName(name + u"-icon"_s);
    glyph->setAlignment(Qt::AlignCenter);
    if (icon.isEmpty()) {
        // Rendered for the host's screen: at a device pixel ratio of 2 the 48-unit mark becomes a
        // pixmap of 96 pixels a side, so it stays sharp.
        glyph->setPixmap(
            QIcon(kLogo).pixmap(QSize(kLogoSize, kLogoSize), host->devicePixelRatioF()));
    } else {
        glyph->setText(icon);
        glyph->setFont(theme.textTheme.displaySmall.font(scale));
        glyph->setProperty("tone", u"muted"_s);
    }
    layout->addWidget(glyph);
    // The first line is the message and any later one a muted detail. With the name
    // "referral-login" the two labels are called "referral-login-message" and
    // "referral-login-detail"; a third line would share the detail name.
    for (qsizetype index = 0; index < lines.size(); ++index) {
        QLabel *text =
            ReferralRewardsViews::label(index == 0 ? name + u"-message"_s : name + u"-detail"_s,
                                        lines[index],
                                        index == 0 ? theme.textTheme.titleMedium.font(scale)
                                                   : theme.textTheme.bodyMedium.font(scale));
        text->setAlignment(Qt::AlignCenter);
        if (index > 0)
            text->setProperty("tone", u"muted"_s);
        layout->addWidget(text);
    }
    auto *press = new QPushButton(button);
    press->setObjectName(name + u"-button"_s);
    press->setMinimumHeight(kControlHeight);
    press->setMinimumWidth(140);
    // The host is the connection's context, so an action that captures the page is not called once
    // the page is gone.
    QObject::connect(press, &QPushButton::clicked, host, std::move(action));
    layout->addWidget(press, 0, Qt::AlignCenter);
    layout->addStretch();
    return view;
}

} // namespace

// The poster service arrives with a single owner but is handed on as a shared one, because an
// export that is still running holds its own reference. The state object is a child of the page
// and is deleted with it.
ReferralRewardsPage::ReferralRewardsPage(AuthSessionController &session,
                                         ReferralService &service,
                                         std::unique_ptr<ReferralPosterService> posters,
                                         std::function<void(QWidget *origin)> openLogin,
                                         QWidget *parent)
    : QWidget(parent)
    , m_state(new ReferralRewardsPageState(
          session, service, std::shared_ptr<ReferralPosterService>(std::move(posters)), this))
    , m_openLogin(std::move(openLogin))
    , m_saveLocation(referralPosterSaveDialog(this))
{
    setObjectName(u"referral-rewards-page"_s);
    auto *body = new QWidget;
    auto *bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    m_body = new StatePageBody;
    bodyLayout->addWidget(m_body);
    auto *frame = new PageScaffold(new PageAppBar, body, this);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame);
    // Connected before start(), whose load emits changed() before it first waits; m_body must
    // exist by then too, since refresh() uses it.
    connect(m_state, &ReferralRewardsPageState::changed, this, [this] { refresh(); });
    connect(m_state, &ReferralRewardsPageState::posterSaved, this, [this](const QString &) {
        AppToast::show(this, ReferralTexts::of(this).posterSaved(), AppToastTone::success);
    });
    connect(m_state, &ReferralRewardsPageState::posterSaveFailed, this, [this] {
        AppToast::show(this, ReferralTexts::of(this).posterFailed(), AppToastTone::error);
    });
    m_state->start();
    // Needed for a signed-out user: start() then returns without a signal, and nothing else would
    // put up the sign-in view.
    refresh();
}

ReferralRewardsPage::~ReferralRewardsPage() = default;

void ReferralRewardsPage::setPosterSaveLocation(ReferralPosterSaveLocation location)
{
    m_saveLocation = std::move(location);
}

void ReferralRewardsPage::copyLink()
{
    m_state->copyReferralLink();
}

void ReferralRewardsPage::savePoster()
{
    // The save location is passed as a copy, so m_saveLocation stays usable for the next poster.
    // The texts are looked up at the click and give the poster its language.
    runDetached(m_state->savePromotionPoster(strings(this), m_saveLocation),
                u"[referral] poster"_s);
}

void ReferralRewardsPage::redeem()
{
    runDetached(m_state->redeem(), u"[referral] redeem"_s);
}

void ReferralRewardsPage::openInvitePage(int page)
{
    const std::optional<int> wanted = page;
    runDetached(m_state->load(wanted), u"[referral] page"_s);
}

// Called when the surrounding scopes change. The body's view is invalidated first, because
// showBody() otherwise keeps a sign-in or progress view that is already up, with its old texts and
// fonts.
void ReferralRewardsPage::rebuild()
{
    m_body->invalidate();
    refresh();
}

void ReferralRewardsPage::refresh()
{
    // The title is set on each refresh, so it follows a change of language along with the body.
    if (auto *frame = findChild<PageScaffold *>())
        frame->appBar()->setTitle(strings(this).referralRewardsTitle());
    // Nothing loaded and no load running is the failure, with or without a message.
    showBody(StatePageBody::stateFor({.signedIn = m_state->isSignedIn(),
                                      .loaded = m_state->summary().has_value(),
                                      .loading = m_state->isLoading(),
                                      .failed = true}));
}

// Content is built afresh on each call, so a new redeem message or poster flag shows at once.
// Sign-in and progress views carry no changing data and are kept while their state lasts.
void ReferralRewardsPage::showBody(State state)
{
    if (state == State::content) {
        m_body->showScrolled(
            contentColumn(),
            {.name = u"referral-scroll"_s, .pullName = u"referral-pull"_s, .refresh = [this] {
                 // No page is given, so pulling to refresh reloads the invite page on show instead
                 // of going back to page 1.
                 return m_state->load();
             }});
        return;
    }
    // The error view follows the message, which may change while it shows.
    if (m_body->shows(state) && state != State::error)
        return;
    const AppStrings &shared = strings(this);
    QWidget *next = nullptr;
    switch (state) {
    case State::signIn:
        next = centredView(this,
                           u"referral-login"_s,
                           QString(),
                           {shared.loginRequiredTitle(), shared.referralRewardsSubtitle()},
                           shared.loginLabel(),
                           [this] {
                               if (m_openLogin)
                                   m_openLogin(this);
                           });
        break;
    case State::progress:
        next = StatePageBody::progressView(u"referral-progress"_s);
        break;
    case State::error: {
        // A load that ended without a summary and without a stored message falls back to the
        // general text.
        const QString message = m_state->error() ? m_state->error()->toString(shared)
                                                 : shared.referralUnavailableMessage();
        next = centredView(
            this, u"referral-error"_s, u"\u26A0"_s, {message}, shared.retryLabel(), [this] {
                // load() sets the loading flag and emits changed() before it waits, so the click
                // itself replaces the error with the progress view.
                runDetached(m_state->load(), u"[referral] retry"_s);
            });
        break;
    }
    // Content was handled above, and the other two have no view here. Returning keeps a null
    // widget from reaching show().
    case State::none:
    case State::empty:
    case State::content:
        return;
    }
    m_body->show(state, next);
}

// Needs a loaded summary: it is read below without a check, so call this for the content state
// only.
QWidget *ReferralRewardsPage::contentColumn()
{
    using namespace ReferralRewardsViews;
    const VantleAppTheme &theme = ThemeScope::of(this);
    const qreal scale = VantleTextScaleBoundary::of(this);
    const AppStrings &shared = strings(this);
    auto *outer = new QWidget;
    outer->setObjectName(u"referral-content"_s);
    auto *row = new QHBoxLayout(outer);
    row->setContentsMargins(kPaddingXl, kPaddingL, kPaddingXl, kPaddingXl);
    auto *inner = new QWidget;
    inner->setObjectName(u"referral-column"_s);
    inner->setMaximumWidth(kMaxContentWidth);
    row->addStretch();
    // The large factor gives the column all the width up to its maximum; only what is left goes to
    // the two stretches. With 1400 available the column takes 1120 and each side 140.
    row->addWidget(inner, 1000);
    row->addStretch();
    auto *column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kGap);
    QLabel *subtitle = label(u"referral-subtitle"_s,
                             shared.referralRewardsSubtitle(),
                             theme.textTheme.bodyMedium.font(scale));
    subtitle->setProperty("tone", u"muted"_s);
    column->addWidget(subtitle);
    if (m_state->summary()->cap.isReached)
        column->addWidget(noticeCard(this, shared.userCreditCapReached()));
    // The cards receive the state as it is now and report back only through these callbacks; the
    // next changed() builds new ones.
    column->addWidget(overview(this,
                               linkCard(this, *m_state, [this] { copyLink(); }),
                               posterCard(this, *m_state, [this] { savePoster(); }),
                               pointsColumn(this, *m_state, [this] { redeem(); })));
    column->addWidget(capCard(this, m_state->summary()->cap));
    column->addWidget(inviteSection(this, *m_state, [this](int page) { openInvitePage(page); }));
    column->addStretch();
    return outer;
}
