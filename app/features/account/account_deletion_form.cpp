/*
 * Shows the deletion request form and passes input on to the page state, which holds the values.
 * Checkbox and e-mail signals call setters on the state, and the buttons start its asynchronous
 * operations. In the other direction refresh() copies texts, values, visibility, enabled state and
 * colours from the state, the language and the theme into the widgets. setupContent() has to run
 * once before the first refresh(), which uses the widgets it creates. While refresh() writes input
 * values it blocks their signals, so its own writes do not return as user input.
 */
#include "features/account/account_deletion_form.h"

#include "core/detached_task.h"
#include "core/strings/app_strings_scope.h"
#include "core/theme/scaled_font.h"
#include "core/theme/theme_scope.h"
#include "core/theme/vantle_tokens.h"
#include "features/account/account_deletion_cards.h"
#include "features/account/account_deletion_page_state.h"
#include "features/account/account_texts.h"
#include "platform/controls/control_icons.h"
#include "platform/controls/wrapped_label.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace VantleToken;

namespace {

using Acknowledgement = AccountDeletionPageState::Acknowledgement;

// The order here is the order on screen and also ties boxes to meanings: setupContent() appends
// one box per entry, and refresh() looks the entry up again by the same index.
constexpr std::array kAcknowledgements = {
    Acknowledgement::irreversibleAfterProcessing,
    Acknowledgement::billingReviewed,
    Acknowledgement::retentionReviewed,
    Acknowledgement::personalWorkspaceReviewed,
    Acknowledgement::businessOrganizationsReviewed,
};
// Paired with m_providers by index in the same way, so both loops must keep running over this
// order.
constexpr std::array kProviders = {
    QuickLoginProvider::google, QuickLoginProvider::apple, QuickLoginProvider::github};

// Reads the field that belongs to the enumerator. The last enumerator leaves the switch and is
// answered after it, so there is a return on every path without a default that would hide a newly
// added enumerator from compiler warnings.
bool acknowledged(const AccountDeletionAcknowledgements &acks, Acknowledgement which)
{
    switch (which) {
    case Acknowledgement::irreversibleAfterProcessing:
        return acks.irreversibleAfterProcessing;
    case Acknowledgement::billingReviewed:
        return acks.billingReviewed;
    case Acknowledgement::retentionReviewed:
        return acks.retentionReviewed;
    case Acknowledgement::personalWorkspaceReviewed:
        return acks.personalWorkspaceReviewed;
    case Acknowledgement::businessOrganizationsReviewed:
        break;
    }
    return acks.businessOrganizationsReviewed;
}

// Has the same shape as acknowledged(); a new acknowledgement needs a case in both and an entry in
// kAcknowledgements.
QString acknowledgementText(const AccountTexts &texts, Acknowledgement which)
{
    switch (which) {
    case Acknowledgement::irreversibleAfterProcessing:
        return texts.deletionAckIrreversible();
    case Acknowledgement::billingReviewed:
        return texts.deletionAckBilling();
    case Acknowledgement::retentionReviewed:
        return texts.deletionAckRetention();
    case Acknowledgement::personalWorkspaceReviewed:
        return texts.deletionAckWorkspaces();
    case Acknowledgement::businessOrganizationsReviewed:
        break;
    }
    return texts.deletionAckBusiness();
}

} // namespace

// The form keeps a reference to the state, so the state must outlive it.
AccountDeletionForm::AccountDeletionForm(AccountDeletionPageState &state, QWidget *parent)
    : QWidget(parent), m_state(state)
{
    setObjectName(u"account-deletion-form"_s);
    setupContent();
    refresh();
}

void AccountDeletionForm::setupContent()
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kPaddingS);
    m_title = wrappedLabel(u"account-deletion-form-title"_s);
    QFont large = m_title->font();
    large = scaledFont(large, 1.25);
    large.setWeight(QFont::DemiBold);
    m_title->setFont(large);
    column->addWidget(m_title);
    m_intro = wrappedLabel(u"account-deletion-form-intro"_s, u"muted"_s);
    column->addWidget(m_intro);

    for (const Acknowledgement which : kAcknowledgements) {
        auto *box = new QCheckBox;
        // The number comes from the enumerator and not from the position in the array: the
        // enumerator with value 0 gives "account-deletion-ack-1". Reordering the array therefore
        // leaves the names alone.
        box->setObjectName(u"account-deletion-ack-%1"_s.arg(int(which) + 1));
        // The state of the box is the input: a click, the space key and an assistive toggle
        // all come through toggled().
        connect(box, &QCheckBox::toggled, this, [this, which](bool checked) {
            // The state is updated first, because refresh() then sets the box to whatever the
            // state holds.
            m_state.setAcknowledgement(which, checked);
            refresh();
        });
        m_acknowledgements.append(box);
        column->addWidget(box);
    }

    m_emailLabel = wrappedLabel(u"account-deletion-email-label"_s);
    column->addWidget(m_emailLabel);
    m_email = new QLineEdit;
    m_email->setObjectName(u"account-deletion-email"_s);
    // These are hints for input methods such as on-screen keyboards. They do not validate the
    // text.
    m_email->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase |
                                 Qt::ImhNoPredictiveText);
    // The buddy links label and field for assistive technology and for a mnemonic in the label.
    m_emailLabel->setBuddy(m_email);
    connect(m_email, &QLineEdit::textChanged, this, [this](const QString &text) {
        // textChanged() also fires when code sets the text, which is why refresh() blocks the
        // field's signals around its own setText().
        m_state.setConfirmation(text);
    });
    column->addWidget(m_email);
    m_emailHelp = wrappedLabel(u"account-deletion-email-help"_s, u"muted"_s);
    column->addWidget(m_emailHelp);

    m_ssoIntro = wrappedLabel(u"account-deletion-sso-intro"_s, u"muted"_s);
    column->addWidget(m_ssoIntro);
    // Buttons for all listed providers are created once; refresh() shows those the state offers,
    // so a changed offer needs no new widgets.
    for (const QuickLoginProvider provider : kProviders) {
        auto *button = new QPushButton;
        button->setObjectName(u"account-deletion-reauth-"_s + quickLoginProviderId(provider));
        button->setProperty("variant", u"outlined"_s);
        connect(button, &QPushButton::clicked, this, [this, provider] {
            runDetached(m_state.reauthenticate(provider), u"[account] deletion reauthentication"_s);
        });
        m_providers.append(button);
        column->addWidget(button, 0, Qt::AlignLeft);
    }
    m_reauthLine = wrappedLabel(u"account-deletion-reauth-line"_s);
    column->addWidget(m_reauthLine);

    column->addSpacing(kPaddingS);
    m_submit = new QPushButton;
    m_submit->setObjectName(u"account-deletion-submit"_s);
    connect(m_submit, &QPushButton::clicked, this, [this] {
        // The language is read at the moment of the click, so the request carries the language the
        // form is then shown in.
        runDetached(m_state.requestDeletion(languageCode()), u"[account] deletion request"_s);
    });
    column->addWidget(m_submit);
}

QString AccountDeletionForm::languageCode() const
{
    return strings(this).isChinese() ? u"zh"_s : u"en"_s;
}

// Can be called at any time after setupContent(), and repeatedly. It runs after a toggled box,
// from the page's own refresh, and through m_scopes when a scope it follows changes, so texts and
// colours are set again on every call.
void AccountDeletionForm::refresh()
{
    const AppStrings &table = strings(this);
    const AccountTexts texts(table);
    const bool busy = m_state.isBusy();
    const bool sso = m_state.usesSso();
    const std::optional<AccountDeletionOverview> &overview = m_state.overview();
    // Before the first successful load there is no overview, and the form then behaves as if there
    // were no business organisations.
    const bool business = overview && !overview->eligibility.businessOrganizations.isEmpty();

    m_title->setText(texts.deletionFormTitle());
    m_intro->setText(texts.deletionFormIntro());
    for (qsizetype index = 0; index < m_acknowledgements.size(); ++index) {
        QCheckBox *box = m_acknowledgements[index];
        const Acknowledgement which = kAcknowledgements[index];
        box->setText(acknowledgementText(texts, which));
        // The business acknowledgement is shown only when there are business organisations to
        // review; the other four stay visible.
        box->setVisible(which != Acknowledgement::businessOrganizationsReviewed || business);
        box->setEnabled(!busy);
        // Without the blocker, setChecked() would emit toggled() on a difference, and its handler
        // would write to the state and call refresh() again from within this loop. It is released
        // at the end of each pass.
        const QSignalBlocker blocker(box);
        box->setChecked(acknowledged(m_state.acknowledgements(), which));
    }

    m_emailLabel->setText(texts.deletionEmailLabel());
    m_email->setAccessibleName(texts.deletionEmailLabel());
    m_email->setPlaceholderText(m_state.accountEmail());
    m_email->setEnabled(!busy);
    // While the user types, field and state agree and the field is left alone. Setting the text
    // regardless would move the cursor to the end on every refresh.
    if (m_email->text() != m_state.confirmation()) {
        const QSignalBlocker blocker(m_email);
        m_email->setText(m_state.confirmation());
    }
    m_emailHelp->setText(texts.deletionEmailHelp());
    // The casts give the list one element type, since labels and a line edit share no deduced
    // type. The three are hidden together when the account signs in through a provider.
    for (QWidget *widget : {static_cast<QWidget *>(m_emailLabel),
                            static_cast<QWidget *>(m_email),
                            static_cast<QWidget *>(m_emailHelp)})
        widget->setVisible(!sso);

    m_ssoIntro->setText(texts.deletionSsoIntro());
    m_ssoIntro->setVisible(sso);
    const QList<QuickLoginProvider> offered = m_state.reauthProviders();
    for (qsizetype index = 0; index < m_providers.size(); ++index) {
        QPushButton *button = m_providers[index];
        const QuickLoginProvider provider = kProviders[index];
        button->setText(texts.deletionReauthButton(quickLoginProviderId(provider)));
        // Two conditions: an account using single sign-on, and a provider in the state's current
        // offer.
        button->setVisible(sso && offered.contains(provider));
        button->setEnabled(!busy);
    }
    // The line needs a challenge that has been started; its text then depends on whether the same
    // user came back from it.
    const bool challenged = sso && m_state.reauthChallenge().has_value();
    m_reauthLine->setVisible(challenged);
    m_reauthLine->setText(m_state.reauthBySameUser() ? texts.deletionReauthReturn()
                                                     : texts.deletionReauthOtherAccount());

    m_submit->setText(sso ? texts.deletionSubmitSso() : texts.deletionSubmitEmail());
    m_submit->setEnabled(!busy && m_state.requestReady());
    const VantleColorScheme &scheme = ThemeScope::of(this).scheme;
    const qreal ratio = devicePixelRatioF();
    // The icon is drawn as an image with the colours and pixel ratio of this moment, so a new
    // theme reaches it only through another refresh().
    m_submit->setIcon(
        busy ? ControlIcons::spinnerIcon(18, 18, scheme.onError, 2, 0, ratio)
             : ControlIcons::icon(
                   ControlIcons::Glyph::check, 18, scheme.onError, scheme.onSurfaceVariant, ratio));
    // Filled in the error colours; disabled it looks like every disabled button.
    m_submit->setStyleSheet(
        u"QPushButton:enabled { background: %1; color: %2; border-color: %1; }"_s.arg(
            scheme.error.name(QColor::HexArgb), scheme.onError.name(QColor::HexArgb)));
}
