/*
 * Builds the cap card and the list of invites with its page buttons as trees of widgets. Each
 * builder reads theme, text scale and strings from host once, while it runs, so a change in them
 * or in the data shows only after building again. The widgets returned have no parent yet; the
 * caller has to place them. inviteSection() puts an inviteTile() for each invite above the
 * pagination row, whose buttons report the wanted page through openPage and change nothing
 * themselves.
 */
#include "features/referral/models/referral_cap_summary.h"
#include "features/referral/models/referral_summary.h"
#include "features/referral/referral_breakpoint_layout.h"
#include "features/referral/referral_format.h"
#include "features/referral/referral_rewards_page_state.h"
#include "features/referral/referral_rewards_views.h"
#include "features/referral/texts/referral_texts.h"

#include "core/strings/app_strings.h"
#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "core/theme/vantle_text_scale_boundary.h"
#include "core/theme/vantle_tokens.h"
#include "platform/controls/outlined_card.h"
#include "platform/desktop/desktop_divider.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;
using namespace VantleToken;

namespace ReferralRewardsViews {

namespace {

// Gives back the label it was handed, so that the call can be nested inside addWidget().
QLabel *muted(QLabel *widget)
{
    widget->setProperty("tone", u"muted"_s);
    return widget;
}

// The range is left to the caller: 0 to 1000 for the cap's share, 0 to 0 for a busy bar.
QProgressBar *bar(const QString &name, int height)
{
    auto *progress = new QProgressBar;
    progress->setObjectName(name);
    progress->setTextVisible(false);
    progress->setFixedHeight(height);
    return progress;
}

// The page range text and the two buttons, side by side or stacked depending on the width.
QWidget *paginationControls(QWidget *host,
                            const ReferralInvitePagination &pagination,
                            bool loading,
                            std::function<void(int page)> openPage)
{
    const VantleAppTheme &theme = ThemeScope::of(host);
    const qreal scale = VantleTextScaleBoundary::of(host);
    const ReferralTexts texts = ReferralTexts::of(host);
    auto *row = new QWidget;
    row->setObjectName(u"referral-invite-pagination"_s);
    // The breakpoint grows with the text scale, since larger text needs more room: at 1.5 the row
    // stacks at widths up to half as large again. trailing() treats the second item as the
    // trailing one, so the range text has to be added before the buttons.
    auto *layout = new ReferralBreakpointLayout(ReferralBreakpointLayout::trailing(
        qRound(kPaginationBreakpoint * scale), kPaddingS, false));
    layout->addWidget(
        muted(label(u"referral-invite-page-range"_s,
                    strings(host).referralInvitePaginationRange(
                        pagination.rangeStart(), pagination.rangeEnd(), pagination.total),
                    theme.textTheme.bodySmall.font(scale))));
    auto *buttons = new QWidget;
    buttons->setObjectName(u"referral-invite-page-buttons"_s);
    auto *buttonRow = new QHBoxLayout(buttons);
    buttonRow->setContentsMargins(0, 0, 0, 0);
    buttonRow->setSpacing(kPaddingS);
    auto *previous = new QPushButton(texts.previousPage());
    previous->setObjectName(u"referral-invites-previous-page"_s);
    previous->setProperty("variant", u"outlined"_s);
    // Off on the first page, and during loading so that these buttons cannot ask for another page
    // meanwhile.
    previous->setEnabled(!loading && pagination.page > 1);
    // The page is a 64-bit number but openPage takes an int, so the target is capped before the
    // cast. From page 3 the buttons lead to 2 and 4; on page 1 this is 0, which the disabled
    // button does not send.
    const int before = int(std::min<qint64>(pagination.page - 1, std::numeric_limits<int>::max()));
    // With host as context the connection also ends when host is destroyed. Each lambda holds its
    // own copy of openPage and a page number fixed now, so the row must be rebuilt once the page
    // changes.
    QObject::connect(
        previous, &QPushButton::clicked, host, [openPage, before] { openPage(before); });
    auto *next = new QPushButton(texts.nextPage());
    next->setObjectName(u"referral-invites-next-page"_s);
    next->setProperty("variant", u"outlined"_s);
    // Off on the last page, and also when there are no pages, since page 1 is not below 0.
    next->setEnabled(!loading && pagination.page < pagination.totalPages);
    const int after = int(std::min<qint64>(pagination.page + 1, std::numeric_limits<int>::max()));
    QObject::connect(next, &QPushButton::clicked, host, [openPage, after] { openPage(after); });
    buttonRow->addWidget(previous);
    buttonRow->addWidget(next);
    layout->addWidget(buttons);
    // The layout was made without a parent; setLayout() hands it to row and makes row the parent
    // of the widgets added so far.
    row->setLayout(layout);
    return row;
}

} // namespace

// Shows how much of the credit cap is used, as a percentage, as amounts and as a bar.
QWidget *capCard(QWidget *host, const ReferralCapSummary &cap)
{
    const VantleAppTheme &theme = ThemeScope::of(host);
    const qreal scale = VantleTextScaleBoundary::of(host);
    const AppStrings &shared = strings(host);
    auto *card = new OutlinedCard(u"referral-cap"_s, kPaddingL, kSpace8);
    auto *title = new QHBoxLayout;
    title->addWidget(label(u"referral-cap-title"_s,
                           shared.userCreditCapTitle(),
                           theme.textTheme.titleMedium.font(scale)),
                     1);
    // Label and bar take the same share, so they differ only by rounding: 0.256 gives "26%" and a
    // bar value of 256.
    const double share = cap.usedShare();
    title->addWidget(label(u"referral-cap-percent"_s,
                           ReferralFormat::sharePercent(share),
                           theme.textTheme.titleSmall.font(scale),
                           false));
    card->column()->addLayout(title);
    card->column()->addWidget(muted(
        label(u"referral-cap-usage"_s,
              shared.referralCapUsage(ReferralFormat::creditsLabel(shared, cap.usedCredits()),
                                      ReferralFormat::creditsLabel(shared, cap.limitCredits())),
              theme.textTheme.bodyMedium.font(scale))));
    // Without a remaining amount the line is left out, as creditsLabel() would write an absent one
    // as no cap.
    if (cap.remainingUsd)
        card->column()->addWidget(
            muted(label(u"referral-cap-remaining"_s,
                        shared.referralCapRemaining(
                            ReferralFormat::creditsLabel(shared, cap.remainingCredits())),
                        theme.textTheme.bodySmall.font(scale))));
    QProgressBar *progress = bar(u"referral-cap-progress"_s, 6);
    // The range has to be set before the value: QProgressBar ignores a value outside its range,
    // and the default ends at 100. For the same reason share must lie between 0 and 1. A thousand
    // steps let the bar move in tenths of a percent.
    progress->setRange(0, 1000);
    progress->setValue(int(std::round(share * 1000)));
    // The bar shows no text, so assistive tools need a name to announce.
    progress->setAccessibleName(shared.userCreditCapTitle());
    card->column()->addWidget(progress);
    return card;
}

QWidget *inviteTile(QWidget *host, const ReferralInviteSummary &invite)
{
    const VantleAppTheme &theme = ThemeScope::of(host);
    const qreal scale = VantleTextScaleBoundary::of(host);
    const AppStrings &shared = strings(host);
    // The id goes into the name of the tile and its labels, so tiles can be told apart as long as
    // the ids differ.
    const QString name = u"referral-invite-"_s + invite.id;
    auto *tile = new QWidget;
    tile->setObjectName(name);
    auto *row = new QHBoxLayout(tile);
    row->setContentsMargins(0, kPaddingS, 0, kPaddingS);
    row->setSpacing(kPaddingM);
    auto *lines = new QVBoxLayout;
    lines->setSpacing(kSpace4);
    // The masked id stands in only when there is no email; an email that is present but empty is
    // shown as it is.
    lines->addWidget(label(name + u"-title"_s,
                           invite.referredUser.maskedEmail.value_or(invite.referredUser.maskedId),
                           theme.textTheme.titleSmall.font(scale)));
    lines->addWidget(muted(label(
        name + u"-org"_s, invite.referredOrg.maskedId, theme.textTheme.bodySmall.font(scale))));
    lines->addWidget(label(name + u"-status"_s,
                           ReferralFormat::statusLabel(ReferralTexts::of(host), invite),
                           theme.textTheme.bodySmall.font(scale)));
    // The three dates keep their places: a missing one is written as "-" after its label instead
    // of being dropped.
    const QString dates =
        QStringList{
            shared.signupDateLabel() + u": "_s + ReferralFormat::dateLabel(invite.signupAt),
            shared.paidDateLabel() + u": "_s + ReferralFormat::dateLabel(invite.paidAt),
            shared.availableDateLabel() + u": "_s +
                ReferralFormat::dateLabel(invite.rewardAvailableAt),
        }
            .join(u" - "_s);
    lines->addWidget(
        muted(label(name + u"-dates"_s, dates, theme.textTheme.bodySmall.font(scale))));
    row->addLayout(lines, 1);
    // A copy of the theme's font, so making it bold affects this label alone.
    QFont points = theme.textTheme.titleMedium.font(scale);
    points.setBold(true);
    // The text lines have stretch 1 and the points 0, so spare width goes to the lines; the top
    // alignment keeps the points level with the title.
    row->addWidget(label(name + u"-points"_s,
                         ReferralFormat::formatInteger(invite.totalPoints()),
                         points,
                         false),
                   0,
                   Qt::AlignTop | Qt::AlignRight);
    return tile;
}

// The state must hold a summary, as it is dereferenced without asking. Loading, error and list are
// independent of each other, so the invites already known stay visible while another page loads or
// after it failed.
QWidget *inviteSection(QWidget *host,
                       const ReferralRewardsPageState &state,
                       std::function<void(int page)> openPage)
{
    const VantleAppTheme &theme = ThemeScope::of(host);
    const qreal scale = VantleTextScaleBoundary::of(host);
    const AppStrings &shared = strings(host);
    const ReferralSummary &summary = *state.summary();
    auto *card = new OutlinedCard(u"referral-invites"_s, kPaddingL, kSpace8);
    card->column()->addWidget(label(u"referral-invites-title"_s,
                                    shared.inviteStatusTitle(),
                                    theme.textTheme.titleMedium.font(scale)));
    if (state.isLoading()) {
        QProgressBar *loading = bar(u"referral-invites-loading"_s, 3);
        // A range of 0 to 0 makes QProgressBar show a busy animation instead of a share.
        loading->setRange(0, 0);
        card->column()->addWidget(loading);
    }
    if (state.error()) {
        QLabel *error = label(u"referral-invite-pagination-error"_s,
                              state.error()->toString(shared),
                              theme.textTheme.bodyMedium.font(scale));
        error->setProperty("tone", u"error"_s);
        card->column()->addWidget(error);
    }
    // The text takes the place of the tiles; the loop below then adds nothing, but the pagination
    // row still follows.
    if (summary.invites.isEmpty())
        card->column()->addWidget(muted(label(u"referral-invites-empty"_s,
                                              shared.noReferredAccountsLabel(),
                                              theme.textTheme.bodyMedium.font(scale))));
    for (qsizetype index = 0; index < summary.invites.size(); ++index) {
        // Dividers stand between tiles only, so three invites get two; the one that parts the list
        // from the pagination is added after the loop.
        if (index > 0)
            card->column()->addWidget(new DesktopDivider(Qt::Horizontal));
        card->column()->addWidget(inviteTile(host, summary.invites[index]));
    }
    card->column()->addWidget(new DesktopDivider(Qt::Horizontal));
    // openPage is moved because this is its last use here.
    card->column()->addWidget(paginationControls(
        host, summary.paginationOrSingle(), state.isLoading(), std::move(openPage)));
    return card;
}

} // namespace ReferralRewardsViews
