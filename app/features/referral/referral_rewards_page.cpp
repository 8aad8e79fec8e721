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
#include "platform/controls/circular_progress_indicator.h"
#include "platform/controls/pull_to_refresh.h"
#include "platform/desktop/app_toast.h"
#include "platform/desktop/page_app_bar.h"
#include "platform/desktop/page_scaffold.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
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
    layout->addStretch();
    auto *glyph = new QLabel;
    glyph->setObjectName(name + u"-icon"_s);
    glyph->setAlignment(Qt::AlignCenter);
    if (icon.isEmpty()) {
        glyph->setPixmap(
            QIcon(kLogo).pixmap(QSize(kLogoSize, kLogoSize), host->devicePixelRatioF()));
    } else {
        glyph->setText(icon);
        glyph->setFont(theme.textTheme.displaySmall.font(scale));
        glyph->setProperty("tone", u"muted"_s);
    }
    layout->addWidget(glyph);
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
    QObject::connect(press, &QPushButton::clicked, host, std::move(action));
    layout->addWidget(press, 0, Qt::AlignCenter);
    layout->addStretch();
    return view;
}

} // namespace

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
    m_hostLayout = new QVBoxLayout(body);
    m_hostLayout->setContentsMargins(0, 0, 0, 0);
    auto *frame = new PageScaffold(new PageAppBar, body, this);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame);
    connect(m_state, &ReferralRewardsPageState::changed, this, [this] { refresh(); });
    connect(m_state, &ReferralRewardsPageState::posterSaved, this, [this](const QString &) {
        AppToast::show(this, ReferralTexts::of(this).posterSaved(), AppToastTone::success);
    });
    connect(m_state, &ReferralRewardsPageState::posterSaveFailed, this, [this] {
        AppToast::show(this, ReferralTexts::of(this).posterFailed(), AppToastTone::error);
    });
    m_state->start();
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

void ReferralRewardsPage::rebuild()
{
    m_body = Body::none;
    refresh();
}

void ReferralRewardsPage::refresh()
{
    if (auto *frame = findChild<PageScaffold *>())
        frame->appBar()->setTitle(strings(this).referralRewardsTitle());
    Body body = Body::content;
    if (!m_state->isSignedIn())
        body = Body::login;
    else if (!m_state->summary() && m_state->isLoading())
        body = Body::progress;
    else if (!m_state->summary())
        body = Body::error;
    showBody(body);
}

void ReferralRewardsPage::showBody(Body body)
{
    if (body == Body::content && m_body == Body::content && m_scroll) {
        // Rebuild the column in place, keeping the scroll position and the pull.
        const int scrolled = m_scroll->verticalScrollBar()->value();
        QWidget *next = contentColumn();
        QWidget *old = m_scroll->takeWidget();
        m_scroll->setWidget(next);
        next->setAutoFillBackground(false);
        if (old)
            old->deleteLater();
        m_scroll->verticalScrollBar()->setValue(scrolled);
        return;
    }
    // The error view follows the message, which may change while it shows.
    if (body == m_body && body != Body::error)
        return;
    if (m_current) {
        // Later: the view may hold the button whose click led here.
        m_hostLayout->removeWidget(m_current);
        m_current->hide();
        m_current->deleteLater();
    }
    m_body = body;
    m_scroll = nullptr;
    m_pull = nullptr;
    const AppStrings &shared = strings(this);
    QWidget *next = nullptr;
    switch (body) {
    case Body::login:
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
    case Body::progress: {
        next = new QWidget;
        next->setObjectName(u"referral-progress"_s);
        auto *layout = new QVBoxLayout(next);
        layout->addStretch();
        layout->addWidget(new CircularProgressIndicator, 0, Qt::AlignCenter);
        layout->addStretch();
        break;
    }
    case Body::error: {
        const QString message = m_state->error() ? m_state->error()->toString(shared)
                                                 : shared.referralUnavailableMessage();
        next = centredView(
            this, u"referral-error"_s, u"\u26A0"_s, {message}, shared.retryLabel(), [this] {
                runDetached(m_state->load(), u"[referral] retry"_s);
            });
        break;
    }
    case Body::content: {
        m_scroll = new QScrollArea;
        m_scroll->setObjectName(u"referral-scroll"_s);
        m_scroll->setWidgetResizable(true);
        m_scroll->setFrameShape(QFrame::NoFrame);
        m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_scroll->viewport()->setAutoFillBackground(false);
        QWidget *column = contentColumn();
        m_scroll->setWidget(column);
        column->setAutoFillBackground(false);
        m_pull = new PullToRefresh(m_scroll, [this] { return m_state->load(); });
        m_pull->setObjectName(u"referral-pull"_s);
        next = m_pull;
        break;
    }
    case Body::none:
        break;
    }
    m_current = next;
    if (next) {
        m_hostLayout->addWidget(next);
        next->show();
    }
}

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
    column->addWidget(overview(this,
                               linkCard(this, *m_state, [this] { copyLink(); }),
                               posterCard(this, *m_state, [this] { savePoster(); }),
                               pointsColumn(this, *m_state, [this] { redeem(); })));
    column->addWidget(capCard(this, m_state->summary()->cap));
    column->addWidget(inviteSection(this, *m_state, [this](int page) { openInvitePage(page); }));
    column->addStretch();
    return outer;
}
