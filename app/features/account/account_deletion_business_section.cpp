/*
 * Shows a card in which the user decides, for each business organization on the account, whether
 * to hand over its administration or close it. rebuild() creates the widgets from the state's
 * overview and records them in blocks; refresh() then copies choices, busy state and transfer
 * targets from the state into those widgets. User input goes the other way, through handlers that
 * write to the state. The state is the single source of the choices, so the widgets can be thrown
 * away and rebuilt without losing them.
 */
#include "features/account/account_deletion_business_section.h"

#include "core/strings/app_strings.h"
#include "core/theme/theme_scope.h"
#include "core/theme/vantle_tokens.h"
#include "features/account/account_deletion_cards.h"
#include "features/account/account_deletion_page_state.h"
#include "features/account/account_deletion_section_card.h"
#include "features/account/account_texts.h"
#include "platform/desktop/desktop_divider.h"
#include "platform/desktop/modal_select_field.h"

#include <QButtonGroup>
#include <QLabel>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace VantleToken;

namespace {

using Action = AccountDeletionOrganizationAction;

// The label has no parent yet; the layout it is added to gives it one.
QLabel *subtitle(const QString &text)
{
    auto *label = new QLabel(text);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    label->setProperty("tone", u"muted"_s);
    // Under the radio's text, past its indicator.
    label->setContentsMargins(kPaddingXl, 0, 0, 0);
    return label;
}

} // namespace

// The section stays empty until rebuild() is called.
AccountDeletionBusinessSection::AccountDeletionBusinessSection(AccountDeletionPageState &state,
                                                               QWidget *parent)
    : QWidget(parent), m_state(state)
{
    setObjectName(u"account-deletion-business"_s);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
}

void AccountDeletionBusinessSection::rebuild(const AppStrings &strings)
{
    // Deletes at once rather than later, so rebuild() must not run from a signal handler of a
    // widget inside the card. The blocks point to widgets in the card and are dropped with it.
    delete m_card;
    m_blocks.clear();
    const std::optional<AccountDeletionOverview> &overview = m_state.overview();
    // Without an overview no blocks remain, so a later refresh() does nothing.
    if (!overview)
        return;
    const AccountTexts texts(strings);
    auto *card = new AccountDeletionSectionCard;
    m_card = card;
    QVBoxLayout *column = card->column();
    column->setSpacing(kPaddingS);
    column->addWidget(AccountDeletionCards::heading(AccountDeletionCards::Glyph::organization,
                                                    AccountDeletionCards::Role::secondary,
                                                    texts.deletionBusinessTitle(),
                                                    texts.deletionBusinessBody()));
    const VantleColorScheme &scheme = ThemeScope::of(this).scheme;
    bool first = true;
    for (const AccountDeletionBusinessOrganization &organization :
         overview->eligibility.businessOrganizations) {
        // Dividers go between organizations, not before the first: three organizations get two.
        if (!first) {
            column->addWidget(new DesktopDivider(Qt::Horizontal));
        }
        first = false;
        // Keeps the id and the candidate flag, so refresh() needs no second look at the overview.
        Block block{.organizationId = organization.id,
                    .hasCandidates = !organization.transferCandidates.isEmpty()};
        auto *name = new QLabel(organization.name);
        // Plain text shows a name containing markup characters literally; QLabel would otherwise
        // detect and render rich text.
        name->setTextFormat(Qt::PlainText);
        QFont bold = name->font();
        bold.setWeight(QFont::Bold);
        name->setFont(bold);
        column->addWidget(name);

        // One group per organization. Radio buttons under the same parent are exclusive among
        // themselves by default, so without groups a choice for one organization would clear
        // another's. The card owns the group, which goes away with it.
        block.group = new QButtonGroup(card);
        block.transfer = new QRadioButton(texts.deletionTransferLabel());
        block.transfer->setObjectName(u"account-deletion-transfer-radio-"_s + organization.id);
        column->addWidget(block.transfer);
        column->addWidget(subtitle(texts.deletionTransferSubtitle()));
        if (block.hasCandidates) {
            block.member = new ModalSelectField;
            block.member->setObjectName(u"account-deletion-transfer-"_s + organization.id);
            block.member->setOptionsKey(u"account-deletion-transfer-modal-"_s + organization.id);
            block.member->setLabel(texts.deletionNewAdministrator());
            block.member->setAccessibleName(texts.deletionNewAdministrator());
            QList<ModalSelectOption> options;
            for (const AccountDeletionTransferCandidate &candidate :
                 organization.transferCandidates)
                options.append(ModalSelectOption::of(candidate.userId, candidate.label()));
            block.member->setOptions(options);
            // The handler outlives this loop and the overview can change, so it holds a copy of
            // the id instead of a reference to the organization.
            const QString id = organization.id;
            block.member->setOnChangedAs<QString>(
                [this, id](const QString &userId) { m_state.setTransferTarget(id, userId); });
            // The wrapper indents the field under its radio and is the widget refresh() hides
            // through parentWidget(), so the field must stay its direct child.
            auto *indented = new QWidget;
            auto *row = new QVBoxLayout(indented);
            row->setContentsMargins(kPaddingL, 0, 0, 0);
            row->addWidget(block.member);
            column->addWidget(indented);
        } else {
            // block.member stays null on this path, and refresh() tests for that.
            auto *note = subtitle(texts.deletionNoCandidates());
            note->setObjectName(u"account-deletion-no-candidates-"_s + organization.id);
            column->addWidget(note);
        }
        block.close = new QRadioButton(texts.deletionCloseLabel());
        block.close->setObjectName(u"account-deletion-close-radio-"_s + organization.id);
        // Limited to :enabled so that a disabled button keeps the normal disabled colour. The
        // colour is fixed into the string here, so a theme change shows after the next rebuild().
        block.close->setStyleSheet(
            u"QRadioButton:enabled { color: %1; }"_s.arg(scheme.error.name(QColor::HexArgb)));
        column->addWidget(block.close);
        column->addWidget(subtitle(texts.deletionCloseSubtitle()));
        block.group->addButton(block.transfer);
        block.group->addButton(block.close);
        const QString id = organization.id;
        // Acts on the checked state, so a click, the keyboard and an assistive toggle agree.
        connect(block.transfer, &QRadioButton::toggled, this, [this, id](bool checked) {
            if (checked)
                m_state.setOrganizationAction(id, Action::transferAdmin);
        });
        // Switching from transfer to close toggles both buttons; the one being unchecked is
        // ignored, so the state gets a single new action.
        connect(block.close, &QRadioButton::toggled, this, [this, id](bool checked) {
            if (checked)
                m_state.setOrganizationAction(id, Action::closeOrganization);
        });
        m_blocks.append(block);
    }
    m_layout->addWidget(card);
    // Fills the new widgets from the state, which restores choices made before the rebuild.
    refresh();
}

void AccountDeletionBusinessSection::refresh()
{
    const bool busy = m_state.isBusy();
    for (const Block &block : m_blocks) {
        const std::optional<Action> action = m_state.organizationAction(block.organizationId);
        {
            // Without the blockers, setChecked() would run the toggled handlers and write the
            // state's own value back to it. The inner scope lifts them before the rest of the
            // update.
            const QSignalBlocker transfer(block.transfer);
            const QSignalBlocker close(block.close);
            // Nothing is selected until the user chooses; an exclusive group cannot clear.
            block.group->setExclusive(false);
            // With no action chosen, both comparisons are false and both buttons end up clear.
            // Exclusivity must be off for this, since an exclusive group refuses to uncheck its
            // checked button.
            block.transfer->setChecked(action == Action::transferAdmin);
            block.close->setChecked(action == Action::closeOrganization);
            block.group->setExclusive(true);
        }
        // With no candidates there is nobody to transfer to, so closing is the one choice left
        // enabled.
        block.transfer->setEnabled(!busy && block.hasCandidates);
        block.close->setEnabled(!busy);
        if (block.member) {
            // The member field shows while transfer is the chosen action.
            block.member->parentWidget()->setVisible(action == Action::transferAdmin);
            const std::optional<QString> target = m_state.transferTarget(block.organizationId);
            // An invalid QVariant stands for no member chosen yet.
            block.member->setValue(target ? QVariant(*target) : QVariant());
            block.member->setEnabled(!busy);
        }
    }
}
