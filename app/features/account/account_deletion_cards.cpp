/*
 * Builds the explanatory cards of the account deletion page from the translated texts and the
 * eligibility data passed in. A builder makes a heading, hands it to card() as the first entry of
 * a new section card, and appends further lines or a button to that card's column. The widgets are
 * created without a parent, so the caller owns the result until it puts it into a layout. Nothing
 * is remembered between calls: texts are fixed when a card is built, and a new language or new
 * data means building the card again.
 */
#include "features/account/account_deletion_cards.h"

#include "core/strings/app_strings.h"
#include "core/theme/vantle_tokens.h"
#include "features/account/account_deletion_format.h"
#include "features/account/account_deletion_section_card.h"
#include "features/account/account_texts.h"
#include "platform/controls/wrapped_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace VantleToken;

namespace AccountDeletionCards {

namespace {

// The text is set separately because the first argument of wrappedLabel is not the text; elsewhere
// on the page it carries names such as "account-deletion-intro". Without a tone the label keeps
// the default look.
QLabel *wrapped(const QString &text, const QString &tone = {})
{
    QLabel *label = wrappedLabel({}, tone);
    label->setText(text);
    return label;
}

// The heading enters the column here, so whatever a builder adds to column() afterwards stands
// below it. The card takes the heading over as its child, and callers must not reuse or delete it.
AccountDeletionSectionCard *
card(const QString &name,
     QWidget *headingWidget,
     AccountDeletionSectionCard::Tone tone = AccountDeletionSectionCard::Tone::plain)
{
    auto *result = new AccountDeletionSectionCard(tone);
    result->setObjectName(name);
    result->column()->addWidget(headingWidget);
    return result;
}

// A bullet, 10 of space and the text.
QWidget *bulletLine(const QString &text)
{
    auto *line = new QWidget;
    auto *row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    auto *bullet = new QLabel(u"•"_s);
    bullet->setAccessibleName(QString());
    // Top alignment keeps the bullet beside the first line when a long text wraps.
    row->addWidget(bullet, 0, Qt::AlignTop);
    // The stretch gives the text all the width the bullet leaves, so wrapped lines stay indented
    // beside the bullet.
    row->addWidget(wrapped(text), 1);
    return line;
}

} // namespace

// A missing subtitle creates no label and takes no space, as in blockers(). A subtitle that is
// present but empty still creates a label, so pass std::nullopt to leave it out.
QWidget *
heading(Glyph glyph, Role role, const QString &title, const std::optional<QString> &subtitle)
{
    auto *box = new QWidget;
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kPaddingM);
    row->addWidget(new AccountDeletionHeadingIcon(glyph, role), 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(kPaddingXs);
    QLabel *titleLabel = wrapped(title);
    // Only the weight of a copy of the label's own font is changed, which keeps its family and
    // size.
    QFont bold = titleLabel->font();
    bold.setWeight(QFont::Bold);
    titleLabel->setFont(bold);
    titleLabel->setObjectName(u"heading-title"_s);
    texts->addWidget(titleLabel);
    if (subtitle) {
        QLabel *subtitleLabel = wrapped(*subtitle, u"muted"_s);
        subtitleLabel->setObjectName(u"heading-subtitle"_s);
        texts->addWidget(subtitleLabel);
    }
    row->addLayout(texts, 1);
    return box;
}

// The callback is stored in the connection, whose context is the button, so it is released
// together with the button. Whatever the callback captures has to live at least that long.
QPushButton *textButton(const QString &name, const QString &label, std::function<void()> action)
{
    auto *button = new QPushButton(label);
    button->setObjectName(name);
    button->setProperty("variant", u"text"_s);
    button->setCursor(Qt::PointingHandCursor);
    QObject::connect(button, &QPushButton::clicked, button, [action = std::move(action)] {
        // Calling an empty std::function throws, so a button built without an action ignores the
        // click instead.
        if (action)
            action();
    });
    return button;
}

AccountDeletionSectionCard *irreversibleNotice(const AppStrings &strings)
{
    const AccountTexts texts(strings);
    return card(u"account-deletion-irreversible"_s,
                heading(Glyph::warning,
                        Role::error,
                        texts.deletionIrreversibleTitle(),
                        texts.deletionIrreversibleBody()),
                AccountDeletionSectionCard::Tone::warning);
}

// The subtitle is one sentence made from the two subscription counts and the balance. The store
// note below it appears with or without a store action.
AccountDeletionSectionCard *billingSummary(const AppStrings &strings,
                                           const AccountDeletionBilling &billing,
                                           std::function<void()> storeAction)
{
    const AccountTexts texts(strings);
    AccountDeletionSectionCard *result =
        card(u"account-deletion-billing"_s,
             heading(Glyph::billing,
                     Role::secondary,
                     texts.deletionBillingTitle(),
                     strings.accountDeletionBillingSummary(billing.activeSubscriptions,
                                                           billing.pastDueSubscriptions,
                                                           billing.balanceUsd)));
    result->column()->addSpacing(kPaddingXs);
    result->column()->addWidget(wrapped(texts.deletionStoreNote(), u"muted"_s));
    // The test has to come before the move in the next statement, since the moved-from function
    // can no longer be relied on. The page passes an empty function and so gets the note without a
    // button.
    if (storeAction) {
        result->column()->addWidget(textButton(u"account-deletion-store"_s,
                                               texts.deletionManageStore(),
                                               std::move(storeAction)),
                                    0,
                                    Qt::AlignLeft);
    }
    return result;
}

// This card shows two numbers: the length of the personal workspace list and the count of
// organisations with membership only. The workspace names go into the card of
// personalWorkspaces().
AccountDeletionSectionCard *workspaceSummary(const AppStrings &strings,
                                             const AccountDeletionEligibility &eligibility)
{
    return card(u"account-deletion-workspaces"_s,
                heading(Glyph::workspaces,
                        Role::secondary,
                        AccountTexts(strings).deletionWorkspacesTitle(),
                        strings.accountDeletionWorkspaceSummary(
                            eligibility.personalWorkspaces.size(),
                            eligibility.membershipOnlyOrganizationCount())));
}

// An empty list would leave a heading with nothing under it, so the caller leaves the card out in
// that case.
AccountDeletionSectionCard *personalWorkspaces(const AppStrings &strings,
                                               const QList<AccountDeletionOrganization> &list)
{
    const AccountTexts texts(strings);
    AccountDeletionSectionCard *result = card(u"account-deletion-personal"_s,
                                              heading(Glyph::people,
                                                      Role::secondary,
                                                      texts.deletionPersonalTitle(),
                                                      texts.deletionPersonalBody()));
    // The lines get a layout of their own so that they sit closer together than the entries of the
    // card's column. Their widgets become children of the card once addLayout() has attached this
    // layout.
    auto *lines = new QVBoxLayout;
    lines->setSpacing(kPaddingXs);
    for (const AccountDeletionOrganization &workspace : list)
        lines->addWidget(bulletLine(workspace.name));
    result->column()->addLayout(lines);
    return result;
}

AccountDeletionSectionCard *sharedOrganizations(const AppStrings &strings)
{
    const AccountTexts texts(strings);
    return card(u"account-deletion-shared"_s,
                heading(Glyph::organization,
                        Role::secondary,
                        texts.deletionSharedTitle(),
                        texts.deletionSharedBody()));
}

// Unlike the store button, the privacy button is created even for an empty callback, and a click
// on it then does nothing.
AccountDeletionSectionCard *retention(const AppStrings &strings, std::function<void()> privacy)
{
    const AccountTexts texts(strings);
    AccountDeletionSectionCard *result = card(u"account-deletion-retention"_s,
                                              heading(Glyph::shield,
                                                      Role::secondary,
                                                      texts.deletionRetentionTitle(),
                                                      texts.deletionRetentionBody()));
    result->column()->addWidget(
        textButton(u"account-deletion-privacy"_s, texts.deletionViewPrivacy(), std::move(privacy)),
        0,
        Qt::AlignLeft);
    return result;
}

// Inside this function the name "blockers" means the list, not the function. The heading goes
// without a subtitle because the lines below carry the details.
AccountDeletionSectionCard *blockers(const AppStrings &strings,
                                     const QList<AccountDeletionIssue> &blockers)
{
    AccountDeletionSectionCard *result =
        card(u"account-deletion-blockers"_s,
             heading(Glyph::warning, Role::tertiary, AccountTexts(strings).deletionBlockersTitle()),
             AccountDeletionSectionCard::Tone::attention);
    auto *lines = new QVBoxLayout;
    lines->setSpacing(kPaddingXs);
    for (const AccountDeletionIssue &blocker : blockers) {
        QLabel *line = wrapped(AccountDeletionFormat::blockerLabel(strings, blocker));
        // The lines share one object name, so a lookup by name finds them as a group, in the order
        // of the list.
        line->setObjectName(u"account-deletion-blocker"_s);
        lines->addWidget(line);
    }
    result->column()->addLayout(lines);
    return result;
}

} // namespace AccountDeletionCards
