/*
 * Builds the widgets of the rewards page from a ReferralRewardsPageState, the theme and the text
 * scale found through the host. Texts, captions and enabled flags are read once while building and
 * nothing here listens for changes, so a new state shows only when the cards are built again.
 * Clicks go back through the callbacks passed in. linkCard, posterCard and pointsColumn
 * dereference the summary at once and may be called only when the state has one; overview then
 * arranges the finished parts.
 */
#include "features/referral/referral_breakpoint_layout.h"
#include "features/referral/referral_format.h"
#include "features/referral/referral_icons.h"
#include "features/referral/referral_qr_preview.h"
#include "features/referral/referral_rewards_page_state.h"
#include "features/referral/referral_rewards_views.h"
#include "features/referral/texts/referral_texts.h"

#include "core/strings/app_strings.h"
#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "core/theme/vantle_text_scale_boundary.h"
#include "core/theme/vantle_tokens.h"
#include "platform/controls/circular_progress_indicator.h"
#include "platform/controls/outlined_card.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace VantleToken;

namespace ReferralRewardsViews {

namespace {

// A card in one of the scheme's container colours.
QFrame *filledCard(const QString &name, const QColor &background, const QColor &foreground)
{
    auto *card = new QFrame;
    card->setObjectName(name);
    // The selector carries the object name because QLabel is itself a QFrame: a plain QFrame rule
    // would give the labels inside the card its background and rounded corners too. Their own
    // background is transparent so that the card's colour shows through. HexArgb keeps the alpha
    // of the colours.
    card->setStyleSheet(u"QFrame#%1 { background: %2; border-radius: %3px; } "
                        "QFrame#%1 QLabel { color: %4; background: transparent; }"_s.arg(
                            name,
                            background.name(QColor::HexArgb),
                            QString::number(kRadiusM),
                            foreground.name(QColor::HexArgb)));
    return card;
}

QLabel *muted(QLabel *widget)
{
    // Set while the label is being built: Qt does not restyle a widget by itself when a dynamic
    // property that a style sheet selects on changes later. The label is returned so that the call
    // can wrap its creation.
    widget->setProperty("tone", u"muted"_s);
    return widget;
}

// A button with its text and icon, or a small spinner before the text while busy.
QPushButton *actionButton(QWidget *host,
                          const QString &name,
                          const QString &text,
                          std::optional<ReferralIcons::Glyph> glyph,
                          bool busy)
{
    auto *button = new QPushButton;
    button->setObjectName(name);
    button->setMinimumHeight(kCompactControlHeight);
    // Idle, the button draws its own text and icon. Busy changes only the look: disabling the
    // button is left to the caller.
    if (!busy) {
        button->setText(text);
        if (glyph)
            button->setIcon(ReferralIcons::icon(host, *glyph));
        return button;
    }
    // The busy button has no text of its own. A layout set on the button holds the spinner and a
    // label instead, and makes both of them its children.
    auto *row = new QHBoxLayout(button);
    row->setContentsMargins(kPaddingL, 0, kPaddingL, 0);
    row->setSpacing(kPaddingS);
    auto *spinner = new CircularProgressIndicator;
    spinner->setObjectName(name + u"-spinner"_s);
    spinner->setFixedSize(16, 16);
    spinner->setStrokeWidth(2);
    row->addWidget(spinner);
    auto *caption = new QLabel(text);
    caption->setObjectName(name + u"-label"_s);
    // Presses on the caption pass through to the button beneath instead of ending at the label.
    caption->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(caption);
    // The label inside is not the button's text: name it for readers.
    button->setAccessibleName(text);
    // QPushButton works out its size from its own text and icon, which are empty here, and takes
    // no account of the layout inside. The row's hint, with both margins, therefore becomes the
    // minimum width. It is read after spinner and caption are added, as it would be too small
    // before.
    button->setMinimumWidth(row->sizeHint().width());
    return button;
}

// One figure with its title above and its caption below. The value does not wrap, so a long number
// widens the card instead of breaking, and the stretch at the end keeps the three lines at the top
// when the card is made taller than its text.
QWidget *metricCard(
    QWidget *host, const QString &name, const QString &title, qint64 value, const QString &caption)
{
    const VantleAppTheme &theme = ThemeScope::of(host);
    const qreal scale = VantleTextScaleBoundary::of(host);
    auto *card = new OutlinedCard(name, kPaddingL, kSpace4);
    card->column()->addWidget(
        muted(label(name + u"-label"_s, title, theme.textTheme.labelLarge.font(scale))));
    QFont big = theme.textTheme.headlineSmall.font(scale);
    big.setBold(true);
    card->column()->addWidget(
        label(name + u"-value"_s, ReferralFormat::formatInteger(value), big, false));
    card->column()->addWidget(
        muted(label(name + u"-caption"_s, caption, theme.textTheme.bodySmall.font(scale))));
    card->column()->addStretch();
    return card;
}

} // namespace

// Both limits grow with the text scale, as larger text needs wider cards: at a scale of 1.5, four
// columns need one and a half times kMetricsFourColumns. A width exactly on a limit gets the
// higher count. The wider limit is tested first, since such a width passes the other test as well.
// The result is 4, 2 or 1, so the four metric cards fill whole rows.
int metricColumns(int width, qreal scale)
{
    if (width >= kMetricsFourColumns * scale)
        return 4;
    if (width >= kMetricsTwoColumns * scale)
        return 2;
    return 1;
}

// The label has no parent yet: it belongs to the caller until a layout with a widget takes it in.
QLabel *label(const QString &name, const QString &text, const QFont &font, bool wrap)
{
    auto *widget = new QLabel(text);
    widget->setObjectName(name);
    widget->setFont(font);
    widget->setWordWrap(wrap);
    return widget;
}

QWidget *noticeCard(QWidget *host, const QString &message)
{
    const VantleAppTheme &theme = ThemeScope::of(host);
    const qreal scale = VantleTextScaleBoundary::of(host);
    QFrame *card = filledCard(u"referral-cap-reached"_s,
                              theme.scheme.tertiaryContainer,
                              theme.scheme.onTertiaryContainer);
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(kPaddingL, kPaddingM, kPaddingL, kPaddingM);
    row->addWidget(label(u"referral-cap-reached-icon"_s,
                         u"\u2139"_s,
                         theme.textTheme.titleSmall.font(scale),
                         false));
    // The stretch of 1 gives the message all the spare width, while the icon keeps its own.
    row->addWidget(
        label(u"referral-cap-reached-message"_s, message, theme.textTheme.bodyMedium.font(scale)),
        1);
    return card;
}

QWidget *overview(QWidget *host, QWidget *link, QWidget *poster, QWidget *points)
{
    const qreal scale = VantleTextScaleBoundary::of(host);
    auto *box = new QWidget;
    box->setObjectName(u"referral-overview"_s);
    // The breakpoint follows the text scale and is rounded to whole pixels, but the width of the
    // poster card and the gaps do not scale. The layout is filled before it has a widget, so link,
    // poster and points become children of the box only at setLayout.
    auto *layout = new ReferralBreakpointLayout(ReferralBreakpointLayout::sideColumn(
        qRound(kOverviewBreakpoint * scale), kPosterCardWidth, kPosterCardGap, kGap));
    layout->addWidget(link);
    layout->addWidget(poster);
    layout->addWidget(points);
    box->setLayout(layout);
    return box;
}

QWidget *linkCard(QWidget *host, const ReferralRewardsPageState &state, std::function<void()> copy)
{
    const VantleAppTheme &theme = ThemeScope::of(host);
    const qreal scale = VantleTextScaleBoundary::of(host);
    const AppStrings &shared = strings(host);
    const ReferralTexts texts = ReferralTexts::of(host);
    const ReferralSummary &summary = *state.summary();
    auto *card = new OutlinedCard(u"referral-link-card"_s, kPaddingL, kSpace8);
    card->column()->addWidget(label(u"referral-link-title"_s,
                                    shared.referralLinkTitle(),
                                    theme.textTheme.titleMedium.font(scale)));
    card->column()->addWidget(
        muted(label(u"referral-offer-line"_s,
                    shared.referredOfferLabel(summary.program.referredOffer.value),
                    theme.textTheme.bodyMedium.font(scale))));
    card->column()->addWidget(
        muted(label(u"referral-reward-line"_s,
                    shared.referralRewardLabel(summary.program.referrerReward.value),
                    theme.textTheme.bodyMedium.font(scale))));

    auto *row = new QWidget;
    row->setObjectName(u"referral-link-row"_s);
    auto *rowLayout = new ReferralBreakpointLayout(
        ReferralBreakpointLayout::trailing(qRound(kLinkButtonBreakpoint * scale), kGap, true));
    QFrame *box = filledCard(
        u"referral-link-box"_s, theme.scheme.surfaceContainerHigh, theme.scheme.onSurface);
    // setStyleSheet replaces the whole sheet, so the border rule is added to the text filledCard
    // has set; on its own it would lose the background and the label colours. The name in the
    // selector must stay equal to the object name given above.
    box->setStyleSheet(box->styleSheet() +
                       u" QFrame#referral-link-box { border: 1px solid %1; }"_s.arg(
                           theme.scheme.outlineVariant.name(QColor::HexArgb)));
    auto *boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(kPaddingM, kPaddingS, kPaddingM, kPaddingS);
    QLabel *url =
        label(u"referral-link"_s, summary.referralUrl, theme.textTheme.bodyMedium.font(scale));
    // The address can be selected with mouse or keyboard, so it can be copied by hand as well as
    // with the button.
    url->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    url->setWordWrap(true);
    // Without this the accessible name would be the label's text, the bare address.
    url->setAccessibleName(shared.referralLinkTitle());
    boxLayout->addWidget(url);
    rowLayout->addWidget(box);
    // After a copy only the caption and icon change. The button stays enabled, so another click
    // calls the callback again.
    const bool copied = state.linkCopied();
    QPushButton *button =
        actionButton(host,
                     u"referral-copy-link"_s,
                     copied ? texts.linkCopied() : shared.copyLinkLabel(),
                     copied ? ReferralIcons::Glyph::copied : ReferralIcons::Glyph::copy,
                     false);
    // The host is the context object: the connection ends with the host or the button, whichever
    // goes first, so the callback is not run for a host that is gone.
    QObject::connect(button, &QPushButton::clicked, host, std::move(copy));
    rowLayout->addWidget(button);
    row->setLayout(rowLayout);
    card->column()->addWidget(row);
    return card;
}

QWidget *
posterCard(QWidget *host, const ReferralRewardsPageState &state, std::function<void()> save)
{
    const VantleAppTheme &theme = ThemeScope::of(host);
    const qreal scale = VantleTextScaleBoundary::of(host);
    const ReferralTexts texts = ReferralTexts::of(host);
    const ReferralSummary &summary = *state.summary();
    auto *card = new OutlinedCard(u"referral-promotion-poster"_s, kPaddingL, kSpace12);
    auto *header = new QHBoxLayout;
    // The card is 360 wide beside the link card: the button keeps its whole label, and the
    // title wraps should the two not fit on one line.
    header->setSpacing(kPaddingS);
    header->addWidget(label(u"referral-poster-title"_s,
                            texts.posterCardTitle(),
                            theme.textTheme.titleMedium.font(scale),
                            true),
                      1);
    // Generating is tested before failed, so if the state reports both, as a retry might, the
    // caption speaks of the running attempt and matches the spinner.
    QString caption = texts.posterDownload();
    if (state.isGeneratingPoster())
        caption = texts.posterGenerating();
    else if (state.posterFailed())
        caption = texts.posterTryAgain();
    QPushButton *button = actionButton(host,
                                       u"referral-download-poster"_s,
                                       caption,
                                       ReferralIcons::Glyph::download,
                                       state.isGeneratingPoster());
    // The caption and spinner do not decide whether a click is possible; canSavePoster alone does,
    // also after a failure.
    button->setEnabled(state.canSavePoster());
    QObject::connect(button, &QPushButton::clicked, host, std::move(save));
    header->addWidget(button);
    card->column()->addLayout(header);

    auto *preview = new ReferralQrPreview(summary.referralUrl);
    preview->setObjectName(u"referral-qr-preview"_s);
    preview->setAccessibleName(texts.qrCodeLabel());
    preview->setAccessibleDescription(u"KESTRIN"_s);
    // The preview has a fixed size and is centred in the card rather than stretched.
    card->column()->addWidget(preview, 0, Qt::AlignHCenter);

    auto *offerRow = new QHBoxLayout;
    offerRow->setSpacing(kPaddingM);
    QFrame *offer = filledCard(
        u"referral-offer-box"_s, theme.scheme.primaryContainer, theme.scheme.onPrimaryContainer);
    auto *offerLayout = new QHBoxLayout(offer);
    // No margin at the left, top or bottom, so the accent bar runs along the box's edge at full
    // height. The text column brings its own vertical padding instead.
    offerLayout->setContentsMargins(0, 0, kPaddingM, 0);
    offerLayout->setSpacing(kPaddingS);
    auto *bar = new QFrame;
    bar->setObjectName(u"referral-offer-accent"_s);
    bar->setFixedWidth(4);
    // A radius of 2 on a bar 4 wide rounds its ends into half circles.
    bar->setStyleSheet(
        u"background: %1; border-radius: 2px;"_s.arg(theme.colors.accent.name(QColor::HexArgb)));
    offerLayout->addWidget(bar);
    auto *offerText = new QVBoxLayout;
    offerText->setContentsMargins(0, kPaddingS, 0, kPaddingS);
    offerText->setSpacing(0);
    offerText->addWidget(label(u"referral-offer-label"_s,
                               texts.posterOfferLabel(),
                               theme.textTheme.labelSmall.font(scale),
                               false));
    // A copy of the theme's font, so the heavier weight stays with this one label.
    QFont value = theme.textTheme.headlineSmall.font(scale);
    value.setWeight(QFont::Black);
    offerText->addWidget(label(u"referral-offer-value"_s,
                               ReferralFormat::percentText(summary.program.referredOffer.value),
                               value,
                               false));
    offerLayout->addLayout(offerText);
    // Aligned to the top, the box keeps its natural height when the lines beside it wrap and grow
    // taller. Those lines take the remaining width through their stretch of 1.
    offerRow->addWidget(offer, 0, Qt::AlignTop);
    auto *lines = new QVBoxLayout;
    lines->setSpacing(kSpace4);
    QFont headline = theme.textTheme.titleSmall.font(scale);
    headline.setBold(true);
    lines->addWidget(label(u"referral-poster-headline"_s, texts.posterHeadline(), headline));
    lines->addWidget(muted(label(u"referral-poster-description"_s,
                                 texts.posterDescription(),
                                 theme.textTheme.bodySmall.font(scale))));
    offerRow->addLayout(lines, 1);
    card->column()->addLayout(offerRow);
    return card;
}

QWidget *
pointsColumn(QWidget *host, const ReferralRewardsPageState &state, std::function<void()> redeem)
{
    const VantleAppTheme &theme = ThemeScope::of(host);
    const qreal scale = VantleTextScaleBoundary::of(host);
    const AppStrings &shared = strings(host);
    const ReferralSummary &summary = *state.summary();
    auto *column = new QWidget;
    column->setObjectName(u"referral-points"_s);
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kGap);

    auto *grid = new QWidget;
    grid->setObjectName(u"referral-metrics"_s);
    // The scale is captured by value because the layout keeps the function and calls it after this
    // method has returned.
    auto *gridLayout = new ReferralBreakpointLayout(ReferralBreakpointLayout::grid(
        [scale](int width) { return metricColumns(width, scale); }, kGap));
    // The cards are added in the order of this table. A further metric needs only a row here, but
    // a fifth would leave an uneven last row in two or four columns.
    const struct
    {
        QString name;
        QString title;
        qint64 value;
        QString caption;
    } metrics[] = {
        {u"referral-metric-available"_s,
         shared.availableCreditsTitle(),
         summary.points.available,
         shared.availableCreditsHint()},
        {u"referral-metric-pending"_s,
         shared.pendingCreditsTitle(),
         summary.points.pending,
         shared.pendingCreditsHint()},
        {u"referral-metric-redeemed"_s,
         shared.redeemedCreditsTitle(),
         summary.points.lifetimeRedeemed,
         shared.redeemedCreditsHint()},
        {u"referral-metric-invited"_s,
         shared.invitedAccountsTitle(),
         summary.invitedAccountsTotal(),
         shared.invitedAccountsHint()},
    };
    for (const auto &metric : metrics)
        gridLayout->addWidget(
            metricCard(host, metric.name, metric.title, metric.value, metric.caption));
    grid->setLayout(gridLayout);
    layout->addWidget(grid);

    auto *section = new QWidget;
    section->setObjectName(u"referral-redeem"_s);
    auto *sectionLayout = new QVBoxLayout(section);
    sectionLayout->setContentsMargins(0, 0, 0, 0);
    sectionLayout->setSpacing(kSpace8);
    // Message and error are tested separately, so both, one or neither may stand above the button.
    // They are turned into text here with the current strings, which is how they follow a change
    // of language on the next build.
    if (state.redeemMessage())
        sectionLayout->addWidget(label(u"referral-redeem-message"_s,
                                       state.redeemMessage()->toString(shared),
                                       theme.textTheme.bodyMedium.font(scale)));
    if (state.redeemError()) {
        QLabel *error = label(u"referral-redeem-error"_s,
                              state.redeemError()->toString(shared),
                              theme.textTheme.bodyMedium.font(scale));
        error->setProperty("tone", u"error"_s);
        sectionLayout->addWidget(error);
    }
    // This flag picks the caption and the spinner, while canRedeem decides whether the button can
    // be pressed. The button has no icon in either case.
    const bool redeeming = state.isRedeeming();
    QPushButton *button =
        actionButton(host,
                     u"referral-redeem-button"_s,
                     redeeming ? shared.redeemingLabel() : shared.redeemCreditsLabel(),
                     std::nullopt,
                     redeeming);
    button->setEnabled(state.canRedeem());
    QObject::connect(button, &QPushButton::clicked, host, std::move(redeem));
    // The alignment keeps the button at its own width; without it the layout would stretch it
    // across the column.
    sectionLayout->addWidget(button, 0, Qt::AlignRight);
    layout->addWidget(section);
    return column;
}

} // namespace ReferralRewardsViews
