/*
 * Builds the sheet that shares one artifact: a form for a new link, a form for an e-mail
 * invitation, and the lists of existing access and links. The widgets are a view of
 * StorageSharingSheetState: edits go to its setters, and its changed signal runs refresh, which
 * writes the state back into the widgets. refresh also calls rebuildRows, which recreates the rows
 * only when the lists differ from those shown. Buttons and pickers start the state's coroutines as
 * detached tasks, and while the state is busy most controls are disabled.
 */
#include "features/storage/storage_sharing_sheet.h"

#include "features/storage/storage_dialogs.h"
#include "features/storage/storage_expiry_field.h"
#include "features/storage/storage_share_rows.h"
#include "features/storage/storage_sheet_parts.h"
#include "features/storage/storage_texts.h"

#include "core/detached_task.h"
#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "core/theme/vantle_tokens.h"
#include "platform/controls/lucide_glyphs.h"
#include "platform/desktop/modal_select_field.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace VantleToken;

namespace {

// Nothing is awaited here; it is a coroutine only so that it returns the task which the copy
// prompt has to give. The text is taken by value, so the frame owns it.
QCoro::Task<> copyToClipboard(QString text)
{
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(text);
    co_return;
}

// One entry of the existing access or links: icon, title, subtitle and its revoke button.
QPushButton *addRow(QVBoxLayout *rows,
                    const QWidget *sheet,
                    char32_t glyph,
                    const StorageShareRow &texts,
                    const QString &objectName)
{
    // The theme is asked of the sheet because the new row has no parent until it is added to the
    // layout at the end.
    const VantleAppTheme &theme = ThemeScope::of(sheet);
    auto *row = new QWidget;
    row->setObjectName(objectName);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, kPaddingXs, 0, kPaddingXs);
    line->setSpacing(kPaddingM);
    auto *icon = new QLabel;
    icon->setPixmap(LucideGlyphs::icon(glyph, 20, theme.scheme.onSurfaceVariant).pixmap(20, 20));
    line->addWidget(icon, 0, Qt::AlignTop);
    auto *lines = new QVBoxLayout;
    lines->setSpacing(2);
    auto *title = new QLabel;
    title->setObjectName(u"title"_s);
    // QLabel does not elide by itself, so the title is cut to 400 pixels here. The tooltip keeps
    // the full text, and rowTexts reads it from there.
    title->setText(title->fontMetrics().elidedText(texts.title, Qt::ElideRight, 400));
    title->setToolTip(texts.title);
    // With the Ignored policy the label's own width is not counted, so a long title cannot widen
    // the sheet.
    title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    lines->addWidget(title);
    if (!texts.subtitle.isEmpty()) {
        auto *subtitle = new QLabel(texts.subtitle);
        subtitle->setObjectName(u"subtitle"_s);
        subtitle->setWordWrap(true);
        subtitle->setFont(theme.textTheme.bodySmall.font());
        // Room for two lines: with a line spacing of 16 the limit is 34 pixels. The font has to be
        // set first, because the metrics are taken from it.
        subtitle->setMaximumHeight(2 * QFontMetrics(subtitle->font()).lineSpacing() + 2);
        subtitle->setStyleSheet(u"color: %1;"_s.arg(theme.colors.textMuted.name(QColor::HexArgb)));
        lines->addWidget(subtitle);
    }
    line->addLayout(lines, 1);
    auto *revoke = new QPushButton(StorageTexts::of(sheet).revoke());
    // The button's name is derived from the row's, so a row named "storage-share-link-7" has the
    // button "storage-share-link-7-revoke".
    revoke->setObjectName(objectName + u"-revoke"_s);
    revoke->setFlat(true);
    revoke->setCursor(Qt::PointingHandCursor);
    // A text button: the label in the primary colour, no box.
    revoke->setStyleSheet(u"QPushButton { border: none; background: transparent; color: %1; "
                          "padding: 6px 10px; font-weight: 600; } QPushButton:disabled { color: "
                          "%2; }"_s.arg(theme.scheme.primary.name(QColor::HexArgb),
                                        theme.colors.textMuted.name(QColor::HexArgb)));
    // The visible label is the same in each row; adding the title tells the buttons apart for a
    // screen reader.
    revoke->setAccessibleName(StorageTexts::of(sheet).revoke() + u' ' + texts.title);
    line->addWidget(revoke, 0, Qt::AlignVCenter);
    rows->addWidget(row);
    // Returned unconnected: rebuildRows adds the click handler and keeps the pointer, so that
    // refresh can disable the button.
    return revoke;
}

// Gives each row as "title | subtitle". The title is read from the tooltip, since the label's text
// may be elided, and a row without a subtitle ends after the separator. The lookups depend on the
// object names set in addRow.
QStringList rowTexts(const QVBoxLayout *rows)
{
    QStringList texts;
    for (int i = 0; i < rows->count(); ++i) {
        QWidget *row = rows->itemAt(i)->widget();
        // Layout items that are spacers or nested layouts have no widget.
        if (!row)
            continue;
        const auto *title = row->findChild<QLabel *>(u"title"_s);
        const auto *subtitle = row->findChild<QLabel *>(u"subtitle"_s);
        texts.append((title ? title->toolTip() : QString()) + u" | "_s +
                     (subtitle ? subtitle->text() : QString()));
    }
    return texts;
}

} // namespace

StorageSharingSheet::StorageSharingSheet(StorageArtifact artifact,
                                         StorageCapabilities capabilities,
                                         StorageService &storage,
                                         AppClock &clock,
                                         StorageSharingSheetState::Prompts prompts,
                                         QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"storage-sharing-sheet"_s);
    const StorageTexts texts = StorageTexts::of(parent);
    const VantleAppTheme &theme = ThemeScope::of(parent);
    // A prompt the caller left empty gets its real counterpart here and below; one that was given
    // is kept. This has to be done before the prompts are moved into the state.
    if (!prompts.copy)
        prompts.copy = [](QString text) {
            return copyToClipboard(std::move(text));
        };
    // This lambda and the two after it are not coroutines: they call a dialog function and hand
    // back its task, so their captures are not needed once the call returns. The labels are looked
    // up when the question is asked.
    if (!prompts.confirmRevoke)
        prompts.confirmRevoke = [this] {
            const StorageTexts labels = StorageTexts::of(this);
            return StorageDialogs::confirm(this, labels.actionShare(), labels.revoke());
        };
    if (!prompts.pickDate)
        prompts.pickDate = [this](QDate first, QDate last, QDate initial) {
            return StorageDialogs::pickDate(this, first, last, initial);
        };
    if (!prompts.pickTime)
        prompts.pickTime = [this](QTime initial) {
            return StorageDialogs::pickTime(this, initial);
        };

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, kPaddingL, 0, 0);
    column->setSpacing(kPaddingS);
    auto *header = new QHBoxLayout;
    header->setContentsMargins(kPaddingXl, 0, kPaddingL, 0);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(StorageSheetParts::headline(texts.actionShare()));
    auto *artifactTitle = new QLabel;
    artifactTitle->setObjectName(u"storage-sharing-artifact"_s);
    // Cut once, to 120 pixels less than the sheet's width, as the close button and the margins
    // share the line. The title must be read before the artifact is moved into the state below.
    artifactTitle->setText(
        artifactTitle->fontMetrics().elidedText(artifact.title, Qt::ElideRight, kWidth - 120));
    artifactTitle->setStyleSheet(u"color: %1;"_s.arg(theme.colors.textMuted.name(QColor::HexArgb)));
    titles->addWidget(artifactTitle);
    header->addLayout(titles, 1);
    header->addWidget(
        StorageSheetParts::closeButton(this, u"storage-sharing-close"_s), 0, Qt::AlignTop);
    column->addLayout(header);
    m_progress = new QProgressBar;
    m_progress->setObjectName(u"storage-sharing-progress"_s);
    // A range of 0 to 0 makes Qt show a busy indicator with no percentage; refresh only shows or
    // hides it.
    m_progress->setRange(0, 0);
    m_progress->setTextVisible(false);
    m_progress->setFixedHeight(3);
    column->addWidget(m_progress);
    column->addWidget(StorageSheetParts::divider());

    auto *scroll = new QScrollArea;
    scroll->setObjectName(u"storage-sharing-scroll"_s);
    // The content follows the viewport's width, so with the horizontal bar switched off long texts
    // wrap instead of running out of reach.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget;
    auto *body = new QVBoxLayout(content);
    body->setContentsMargins(kPaddingXl, kPaddingS, kPaddingXl, kPaddingL);
    body->setSpacing(kPaddingS);
    scroll->setWidget(content);
    // The modal's surface shows through, in either theme.
    scroll->viewport()->setAutoFillBackground(false);
    // This must stay after setWidget, which turns the content's background filling on.
    content->setAutoFillBackground(false);
    column->addWidget(scroll, 1);

    // Created once the prompts are complete and before the controls below, whose handlers use
    // m_state. The artifact and the prompts are moved from here and must not be read afterwards.
    m_state = new StorageSharingSheetState(std::move(artifact),
                                           capabilities,
                                           storage,
                                           clock,
                                           std::move(prompts),
                                           strings(parent).isChinese(),
                                           this);

    // A new link.
    m_linkSection = new QWidget;
    m_linkSection->setObjectName(u"storage-share-link-section"_s);
    auto *link = new QVBoxLayout(m_linkSection);
    link->setContentsMargins(0, 0, 0, 0);
    link->setSpacing(kPaddingS);
    link->addWidget(StorageSheetParts::heading(texts.createShareLink()));
    m_requirePasscode = new QCheckBox(texts.requirePasscode());
    m_requirePasscode->setObjectName(u"storage-share-require-passcode"_s);
    // The refresh makes the passcode field and its caption appear or vanish along with the tick.
    connect(m_requirePasscode, &QCheckBox::toggled, this, [this](bool on) {
        m_state->setRequirePasscode(on);
        refresh();
    });
    link->addWidget(m_requirePasscode);
    m_passcodeCaption = caption(link, texts.passcodeLabel());
    m_passcode = new QLineEdit;
    m_passcode->setObjectName(u"storage-share-passcode"_s);
    m_passcode->setAccessibleName(texts.passcodeLabel());
    m_passcode->setEchoMode(QLineEdit::Password);
    // Text goes one way here, as it does for the access limit: refresh does not write either field
    // back, so typing is not disturbed.
    connect(m_passcode, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_state->setPasscode(text);
    });
    link->addWidget(m_passcode);
    caption(link, texts.maxAccessLabel());
    m_maxAccess = new QLineEdit;
    m_maxAccess->setObjectName(u"storage-share-max-access"_s);
    m_maxAccess->setAccessibleName(texts.maxAccessLabel());
    // Digits only, and an empty field is accepted too. The pattern sets no limit on the length, so
    // the text may be a number too large for an integer type.
    m_maxAccess->setValidator(
        new QRegularExpressionValidator(QRegularExpression(u"[0-9]*"_s), m_maxAccess));
    m_maxAccess->setInputMethodHints(Qt::ImhDigitsOnly);
    connect(m_maxAccess, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_state->setMaxAccess(text);
    });
    link->addWidget(m_maxAccess);
    // The first callback opens the pickers as a detached task, the second clears the value at
    // once. The field does not set its own value in either; refresh passes it the state's.
    m_linkExpiry = new StorageExpiryField(
        u"storage-share-link-expiry"_s,
        [this] { runDetached(m_state->pickLinkExpiry(), u"storage link expiry"_s); },
        [this] { m_state->clearLinkExpiry(); },
        this);
    link->addWidget(m_linkExpiry);
    m_linkDownload = new QCheckBox(texts.allowDownload());
    m_linkDownload->setObjectName(u"storage-share-link-download"_s);
    connect(m_linkDownload, &QCheckBox::toggled, this, [this](bool on) {
        m_state->setLinkCanDownload(on);
        refresh();
    });
    link->addWidget(m_linkDownload);
    m_createLink = new QPushButton(texts.createShareLink());
    m_createLink->setObjectName(u"storage-share-create-link"_s);
    m_createLink->setIcon(LucideGlyphs::icon(LucideGlyphs::kLink, 18, theme.scheme.onPrimary));
    StorageSheetParts::styleFilled(m_createLink, parent);
    // A slot cannot await a task, so the coroutine is started detached. refresh keeps the button
    // disabled while the state is busy.
    connect(m_createLink, &QPushButton::clicked, this, [this] {
        runDetached(m_state->createLink(), u"storage share link"_s);
    });
    link->addWidget(m_createLink, 0, Qt::AlignLeft);
    link->addWidget(StorageSheetParts::divider());
    body->addWidget(m_linkSection);

    // An invitation.
    m_inviteSection = new QWidget;
    m_inviteSection->setObjectName(u"storage-share-invite-section"_s);
    auto *invite = new QVBoxLayout(m_inviteSection);
    invite->setContentsMargins(0, 0, 0, 0);
    invite->setSpacing(kPaddingS);
    invite->addWidget(StorageSheetParts::heading(texts.inviteByEmail()));
    caption(invite, texts.emailLabel());
    m_email = new QLineEdit;
    m_email->setObjectName(u"storage-share-email"_s);
    m_email->setAccessibleName(texts.emailLabel());
    m_email->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    connect(m_email, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_state->setEmail(text);
    });
    invite->addWidget(m_email);
    m_scope = new ModalSelectField;
    m_scope->setObjectName(u"storage-share-scope"_s);
    m_scope->setLabel(texts.accessScopeLabel());
    // "user" and "tenant" are the scope values that the grants and invitations are compared with,
    // so they must not be translated; only the labels beside them are.
    m_scope->setOptions({ModalSelectOption::of(u"user"_s, texts.scopeUser()),
                         ModalSelectOption::of(u"tenant"_s, texts.scopeTenant())});
    m_scope->setOnChangedAs<QString>(
        [this](const QString &scope) { m_state->setInviteScope(scope); });
    invite->addWidget(m_scope);
    m_inviteExpiry = new StorageExpiryField(
        u"storage-share-invite-expiry"_s,
        [this] { runDetached(m_state->pickInviteExpiry(), u"storage invite expiry"_s); },
        [this] { m_state->clearInviteExpiry(); },
        this);
    invite->addWidget(m_inviteExpiry);
    m_inviteDownload = new QCheckBox(texts.allowDownload());
    m_inviteDownload->setObjectName(u"storage-share-invite-download"_s);
    connect(m_inviteDownload, &QCheckBox::toggled, this, [this](bool on) {
        m_state->setInviteCanDownload(on);
        refresh();
    });
    invite->addWidget(m_inviteDownload);
    m_invite = new QPushButton(texts.inviteByEmail());
    m_invite->setObjectName(u"storage-share-invite"_s);
    m_invite->setIcon(LucideGlyphs::icon(LucideGlyphs::kMail, 18, theme.scheme.onPrimary));
    StorageSheetParts::styleFilled(m_invite, parent);
    connect(m_invite, &QPushButton::clicked, this, [this] {
        runDetached(m_state->invite(), u"storage share invite"_s);
    });
    invite->addWidget(m_invite, 0, Qt::AlignLeft);
    invite->addWidget(StorageSheetParts::divider());
    body->addWidget(m_inviteSection);

    // Stands between the forms and the lists, and is hidden by refresh while the state's message
    // is none.
    m_message = new QLabel;
    m_message->setObjectName(u"storage-share-message"_s);
    m_message->setWordWrap(true);
    body->addWidget(m_message);

    body->addWidget(StorageSheetParts::heading(texts.existingAccess()));
    m_noAccess = new QLabel(texts.noExistingAccess());
    m_noAccess->setObjectName(u"storage-share-no-access"_s);
    body->addWidget(m_noAccess);
    // Holds the rows of both grants and invitations. rebuildRows empties this layout completely,
    // which is why the label for an empty list lives outside it.
    m_accessRows = new QVBoxLayout;
    m_accessRows->setSpacing(0);
    body->addLayout(m_accessRows);
    body->addWidget(StorageSheetParts::divider());
    body->addWidget(StorageSheetParts::heading(texts.existingLinks()));
    m_noLinks = new QLabel(texts.noActiveLinks());
    m_noLinks->setObjectName(u"storage-share-no-links"_s);
    body->addWidget(m_noLinks);
    m_linkRows = new QVBoxLayout;
    m_linkRows->setSpacing(0);
    body->addLayout(m_linkRows);
    body->addStretch();

    for (QLabel *muted : {m_noAccess, m_noLinks})
        muted->setStyleSheet(u"color: %1;"_s.arg(theme.colors.textMuted.name(QColor::HexArgb)));
    // Connected last, since refresh touches nearly every widget created above. The direct call
    // then gives the sheet its first visibility, values and rows without waiting for a signal.
    connect(m_state, &StorageSharingSheetState::changed, this, [this] { refresh(); });
    refresh();
}

QCoro::Task<> StorageSharingSheet::open(QWidget *context,
                                        StorageArtifact artifact,
                                        StorageCapabilities capabilities,
                                        StorageService &storage,
                                        AppClock &clock)
{
    // The empty prompts make the constructor fill in the clipboard and the real dialogs.
    auto *sheet =
        new StorageSharingSheet(std::move(artifact), capabilities, storage, clock, {}, context);
    QCoro::Task<> shown = StorageSheetParts::show(context, sheet, kWidth, kHeightShare);
    // The caller's task ends only when the task that shows the sheet has ended.
    co_await std::move(shown);
}

// The label is returned for the passcode's caption, which has to be hidden together with its
// field; the other callers ignore it.
QLabel *StorageSharingSheet::caption(QVBoxLayout *column, const QString &text)
{
    auto *label = new QLabel(text);
    label->setFont(ThemeScope::of(this).textTheme.labelSmall.font());
    column->addWidget(label);
    return label;
}

// Grants come first, then invitations, in the order in which rebuildRows adds them.
QStringList StorageSharingSheet::accessRowTexts() const
{
    return rowTexts(m_accessRows);
}

QStringList StorageSharingSheet::linkRowTexts() const
{
    return rowTexts(m_linkRows);
}

// Brings every part of the sheet in line with the state. It runs on each changed signal and after
// each tick of a checkbox, so it must be cheap to repeat and must not set off further edits.
void StorageSharingSheet::refresh()
{
    const StorageSharingSheetState &state = *m_state;
    const bool busy = state.busy();
    m_progress->setVisible(busy || state.loading());
    m_linkSection->setVisible(state.showsLinkSection());
    m_inviteSection->setVisible(state.showsInviteSection());
    for (auto [box, on] : {std::pair(m_requirePasscode, state.requirePasscode()),
                           std::pair(m_linkDownload, state.linkCanDownload()),
                           std::pair(m_inviteDownload, state.inviteCanDownload())}) {
        // Without the blocker setChecked would emit toggled, whose handler calls the setter and
        // then refresh again from inside this loop.
        const QSignalBlocker blocker(box);
        box->setChecked(on);
        box->setEnabled(!busy);
    }
    m_passcodeCaption->setVisible(state.requirePasscode());
    m_passcode->setVisible(state.requirePasscode());
    // Written only when different, because setText moves the cursor to the end and would disturb
    // typing. When it does write, textChanged hands the same text back to the state, and the next
    // comparison finds them equal.
    if (m_email->text() != state.email())
        m_email->setText(state.email());
    m_scope->setValue(state.inviteScope());
    m_scope->setEnabled(!busy);
    m_linkExpiry->setValue(state.linkExpiresAt(), !busy);
    m_inviteExpiry->setValue(state.inviteExpiresAt(), !busy);
    m_createLink->setEnabled(!busy);
    m_invite->setEnabled(!busy);
    m_message->setText(state.messageText());
    m_message->setVisible(state.message() != StorageSharingSheetState::Message::none);
    // Comes before the loop over m_revokeButtons below, since it may replace the buttons held
    // there.
    rebuildRows();
    const QList<StorageShareGrant> grants = state.acceptedGrants();
    const QList<StorageShareInvitation> invitations = state.pendingInvitations();
    // Grants and invitations share one list, so both must be empty. The loading test keeps the
    // label from claiming that there is no access before the answer has come.
    m_noAccess->setVisible(!state.loading() && grants.isEmpty() && invitations.isEmpty());
    m_noLinks->setVisible(!state.loading() && state.activeLinks().isEmpty());
    // Needed on each pass: new buttons start out enabled, and when the rows were kept the old ones
    // still have to follow the busy state.
    for (QPushButton *revoke : std::as_const(m_revokeButtons))
        revoke->setEnabled(!busy);
}

void StorageSharingSheet::rebuildRows()
{
    const QList<StorageShareGrant> grants = m_state->acceptedGrants();
    const QList<StorageShareInvitation> invitations = m_state->pendingInvitations();
    const QList<StorageShareLink> links = m_state->activeLinks();
    // Most refreshes leave the lists alone; a ticked checkbox is one. Keeping the rows then saves
    // the work and leaves the keyboard focus on a revoke button where it is. m_rowsBuilt lets the
    // first call through even if the lists are empty, as the shown ones are at the start.
    if (m_rowsBuilt && grants == m_shownGrants && invitations == m_shownInvitations &&
        links == m_shownLinks)
        return;
    m_rowsBuilt = true;
    m_shownGrants = grants;
    m_shownInvitations = invitations;
    m_shownLinks = links;
    // Cleared before the rows are deleted, as the pointers would otherwise dangle.
    m_revokeButtons.clear();
    for (QVBoxLayout *rows : {m_accessRows, m_linkRows}) {
        // takeAt hands the layout item to the caller but leaves the widget alive, so both are
        // deleted. The labels and the revoke button go with the row, their parent, and the
        // button's click connection ends with it.
        while (QLayoutItem *item = rows->takeAt(0)) {
            delete item->widget();
            delete item;
        }
    }
    const AppStrings &appStrings = strings(this);
    // The click handler copies kind and id, because the references are no longer valid when the
    // button is pressed. The lists themselves may have been replaced by then, so the row is found
    // again by its id and not by its position.
    const auto revokeWith = [this](QPushButton *button, const QString &kind, const QString &id) {
        connect(button, &QPushButton::clicked, this, [this, kind, id] {
            runDetached(m_state->revoke(kind, id), u"storage share revoke"_s);
        });
        m_revokeButtons.append(button);
    };
    for (const StorageShareGrant &grant : grants) {
        QPushButton *revoke =
            addRow(m_accessRows,
                   this,
                   grant.scope == u"tenant" ? LucideGlyphs::kBuilding : LucideGlyphs::kUser,
                   StorageShareRow::ofGrant(appStrings, grant),
                   u"storage-share-grant-"_s + grant.id);
        // The kind goes to the state's revoke along with the id and tells it which sort of record
        // is meant; the three loops pass "grant", "invitation" and "link".
        revokeWith(revoke, u"grant"_s, grant.id);
    }
    for (const StorageShareInvitation &invitation : invitations) {
        QPushButton *revoke = addRow(m_accessRows,
                                     this,
                                     LucideGlyphs::kMail,
                                     StorageShareRow::ofInvitation(appStrings, invitation),
                                     u"storage-share-invitation-"_s + invitation.id);
        revokeWith(revoke, u"invitation"_s, invitation.id);
    }
    // Links go into their own layout, with a lock as the icon when a passcode is required.
    for (const StorageShareLink &link : links) {
        QPushButton *revoke =
            addRow(m_linkRows,
                   this,
                   link.passcodeRequired ? LucideGlyphs::kLock : LucideGlyphs::kLink,
                   StorageShareRow::ofLink(appStrings, link),
                   u"storage-share-link-"_s + link.id);
        revokeWith(revoke, u"link"_s, link.id);
    }
}
