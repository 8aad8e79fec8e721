/*
 * Shows the signed-in account: a photo that can be replaced, the name and email, the legal
 * documents and the way to delete the account. The constructor builds the widgets without texts,
 * and refresh() fills them from the session, m_uploading and m_error; code that changes one of
 * these calls refresh() afterwards. A click on the photo runs pickAndUploadAvatar, a coroutine
 * that picks, checks, reads and uploads one file at a time. The rows at the bottom push further
 * pages. Separately, followWindow keeps the back control in step with the window that holds the
 * page.
 */
#include "features/account/drawer_account_settings_page.h"

#include "core/auth/auth_session_controller.h"
#include "core/detached_task.h"
#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "core/theme/vantle_tokens.h"
#include "features/account/account_texts.h"
#include "features/account/editable_account_avatar.h"
#include "platform/controls/settings_action_row.h"
#include "platform/controls/tech_background.h"
#include "platform/desktop/app_toast.h"
#include "platform/desktop/desktop_divider.h"
#include "platform/desktop/desktop_window_chrome.h"
#include "platform/desktop/page_app_bar.h"
#include "platform/desktop/unavailable_area_page.h"
#include "platform/navigation/app_navigator.h"
#include "platform/platform_texts.h"

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QScrollArea>
#include <QTextBoundaryFinder>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace VantleToken;
using Glyph = SettingsRowGlyphs::Glyph;

namespace {

// The keys are handed to the legal document builder and also decide the title of the page shown in
// its place.
const QString kTermsKey = u"terms"_s;
const QString kPrivacyKey = u"privacy"_s;

// Wraps the column in a scroll area that lets the page background show through. The scroll area
// takes ownership of the column.
QScrollArea *transparentScroll(QWidget *column)
{
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(column);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setAutoFillBackground(false);
    // Has to follow setWidget, which turns the column's background fill on.
    column->setAutoFillBackground(false);
    return scroll;
}

} // namespace

DrawerAccountSettingsPage::DrawerAccountSettingsPage(AuthSessionController &session,
                                                     PageBuilder accountDeletion,
                                                     ImageSelector imageSelector,
                                                     LegalDocumentBuilder legalDocument,
                                                     QWidget *parent)
    : PageScaffold(new PageAppBar, new TechBackground, parent)
    , m_session(&session)
    , m_accountDeletion(std::move(accountDeletion))
    , m_imageSelector(std::move(imageSelector))
    , m_legalDocument(std::move(legalDocument))
{
    setObjectName(u"drawer-account-settings-page"_s);
    auto *column = new QWidget;
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(kPaddingL, kPaddingL, kPaddingL, kPaddingL);
    layout->setSpacing(kPaddingXs);

    auto *section = new QWidget(column);
    section->setObjectName(u"app-drawer-account-avatar-section"_s);
    auto *sectionLayout = new QVBoxLayout(section);
    sectionLayout->setContentsMargins(0, kPaddingS, 0, kPaddingL);
    sectionLayout->setSpacing(kPaddingS);
    m_avatar = new EditableAccountAvatar(section);
    sectionLayout->addWidget(m_avatar, 0, Qt::AlignHCenter);
    m_errorLabel = new QLabel(section);
    m_errorLabel->setObjectName(u"app-drawer-account-avatar-error"_s);
    m_errorLabel->setAlignment(Qt::AlignCenter);
    m_errorLabel->setWordWrap(true);
    // The application style sheet colours labels, over any palette: the tone picks the colour.
    m_errorLabel->setProperty("tone", u"error"_s);
    m_errorLabel->hide();
    sectionLayout->addWidget(m_errorLabel);
    layout->addWidget(section);
    layout->addWidget(new DesktopDivider(Qt::Horizontal, column));

    m_identity = new SettingsActionRow(Glyph::person, QString(), column);
    m_identity->setObjectName(u"app-drawer-account-identity"_s);
    // This row only displays the name and email; disabled, it cannot be clicked.
    m_identity->setEnabled(false);
    layout->addWidget(m_identity);
    m_terms = new SettingsActionRow(Glyph::document, QString(), column);
    m_terms->setObjectName(u"app-drawer-terms-tile"_s);
    m_terms->setTrailing(SettingsActionRow::Trailing::chevron);
    layout->addWidget(m_terms);
    m_privacy = new SettingsActionRow(Glyph::document, QString(), column);
    m_privacy->setObjectName(u"app-drawer-privacy-tile"_s);
    m_privacy->setTrailing(SettingsActionRow::Trailing::chevron);
    layout->addWidget(m_privacy);
    layout->addWidget(new DesktopDivider(Qt::Horizontal, column));
    m_delete = new SettingsActionRow(Glyph::deleteAccount, QString(), column);
    m_delete->setObjectName(u"app-drawer-delete-account-tile"_s);
    m_delete->setTone(SettingsActionRow::Tone::danger);
    m_delete->setTrailing(SettingsActionRow::Trailing::chevron);
    layout->addWidget(m_delete);
    layout->addStretch(1);
    // The cast relies on the TechBackground given to PageScaffold in the initialiser list; another
    // body there needs a change here.
    static_cast<TechBackground *>(body())->setChild(transparentScroll(column));

    connect(m_avatar, &QAbstractButton::clicked, this, [this] {
        // A click handler cannot wait for the upload, so the coroutine runs detached and deals
        // with its own errors.
        runDetached(pickAndUploadAvatar(), u"avatar upload"_s);
    });
    connect(m_terms, &QAbstractButton::clicked, this, [this] { openLegalDocument(kTermsKey); });
    connect(m_privacy, &QAbstractButton::clicked, this, [this] { openLegalDocument(kPrivacyKey); });
    connect(m_delete, &QAbstractButton::clicked, this, [this] { openAccountDeletion(); });
    // A changed session, such as a new name or photo, is drawn without reopening the page.
    connect(&session, &AuthSessionController::changed, this, &DrawerAccountSettingsPage::refresh);
    followWindow();
    refresh();
}

// Tries the trimmed display name, then the part of the email before the @, then the general
// account label. "ann@host" gives "ann".
QString DrawerAccountSettingsPage::accountLabel(const std::optional<AuthUser> &user,
                                                const AppStrings &strings)
{
    if (!user)
        return strings.accountLabel();
    const QString name = user->displayName.value_or(QString()).trimmed();
    if (!name.isEmpty())
        return name;
    const QString email = user->email.value_or(QString()).trimmed();
    if (email.isEmpty())
        return strings.accountLabel();
    const qsizetype at = email.indexOf(u'@');
    // With the @ in first place there is nothing before it, so the whole text is used, as it is
    // when there is no @.
    return at >= 1 ? email.left(at) : email;
}

// Puts a zero-width space between characters, so that a long address without spaces can wrap at
// any of them. "abc" becomes five code units: a, space, b, space, c. Nothing is added before the
// first character or after the last, and an empty text stays empty.
QString DrawerAccountSettingsPage::withCharacterBreakOpportunities(const QString &text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    QString out;
    qsizetype start = 0;
    // The finder returns -1 past the end, which stops the loop. Stepping by grapheme keeps
    // combined characters in one piece.
    for (qsizetype end = finder.toNextBoundary(); end > 0; end = finder.toNextBoundary()) {
        if (start > 0)
            out += QChar(0x200B);
        out += text.mid(start, end - start);
        start = end;
    }
    return out;
}

// Returns the accepted image type, or nothing for a file to refuse. A declared type takes
// precedence; the file name is consulted only when none is declared.
std::optional<QString> DrawerAccountSettingsPage::avatarMimeType(const QString &declaredType,
                                                                 const QString &fileName)
{
    static const QStringList kAccepted = {
        u"image/jpeg"_s, u"image/png"_s, u"image/webp"_s, u"image/gif"_s};
    QString declared = declaredType.trimmed().toLower();
    // Parameters after the semicolon are dropped: "IMAGE/JPG; q=1" becomes "image/jpg" here and
    // "image/jpeg" below.
    declared = declared.section(u';', 0, 0);
    if (!declared.isEmpty()) {
        if (declared == u"image/jpg"_s)
            declared = u"image/jpeg"_s;
        if (kAccepted.contains(declared))
            return declared;
        // A declared type outside the list is final, even when the file name ends in .png.
        return std::nullopt;
    }
    // Lower-cased first, so "Photo.JPG" is accepted too.
    const QString name = fileName.toLower();
    if (name.endsWith(u".jpg"_s) || name.endsWith(u".jpeg"_s))
        return u"image/jpeg"_s;
    if (name.endsWith(u".png"_s))
        return u"image/png"_s;
    if (name.endsWith(u".webp"_s))
        return u"image/webp"_s;
    if (name.endsWith(u".gif"_s))
        return u"image/gif"_s;
    return std::nullopt;
}

QCoro::Task<> DrawerAccountSettingsPage::pickAndUploadAvatar()
{
    // One upload at a time: a click during a running one is ignored. The flag is set before the
    // first wait, so a second click cannot slip in between.
    if (m_uploading || !m_session)
        co_return;
    // The page may be closed while the picker or the upload is pending, so each wait is followed
    // by a check of this pointer before a member is touched.
    QPointer<DrawerAccountSettingsPage> self(this);
    m_uploading = true;
    // Clears the message of the previous attempt before the busy state is shown.
    m_error.reset();
    refresh();
    try {
        const ImageSelector selector = m_imageSelector;
        QCoro::Task<std::optional<QString>> picking = selectGalleryImage(this, selector);
        const std::optional<QString> picked = co_await std::move(picking);
        if (!self)
            co_return;
        // Leaving the picker without a file is no error: the busy state ends and no message
        // appears.
        if (!picked) {
            m_uploading = false;
            refresh();
            co_return;
        }
        const AccountTexts texts = AccountTexts::of(this);
        // The desktop's file picker declares no type, so the file name decides.
        const QFileInfo info(*picked);
        const std::optional<QString> type = avatarMimeType(QString(), info.fileName());
        if (!type) {
            showFailure(texts.avatarTypeInvalid());
            co_return;
        }
        // The size on disk is checked first, so an oversized file is refused without being read.
        const qint64 length = info.size();
        if (length > kAvatarMaxBytes) {
            showFailure(texts.avatarTooLarge());
            co_return;
        }
        // QFileInfo reports 0 for a file that does not exist, so a vanished file ends here along
        // with an empty one.
        if (length < 1) {
            showFailure(texts.avatarUpdateFailed());
            co_return;
        }
        QFile file(*picked);
        // Read at most one byte past the limit: a file that grew since is refused all the same.
        const QByteArray bytes =
            file.open(QIODevice::ReadOnly) ? file.read(kAvatarMaxBytes + 1) : QByteArray();
        // A file that could not be opened yields no bytes and gets the general failure text; one
        // byte over the limit gets the size text.
        if (bytes.size() < 1 || bytes.size() > kAvatarMaxBytes) {
            showFailure(bytes.size() > kAvatarMaxBytes ? texts.avatarTooLarge()
                                                       : texts.avatarUpdateFailed());
            co_return;
        }
        const QString fileName = info.fileName();
        const QString contentType = *type;
        QCoro::Task<QString> uploading = m_session->uploadAvatar(bytes, contentType, fileName);
        co_await std::move(uploading);
        if (!self)
            co_return;
        // Cleared before refresh(), which passes the flag on to the avatar.
        m_uploading = false;
        refresh();
        AppToast::show(this, AccountTexts::of(this).avatarUpdated(), AppToastTone::success);
    } catch (...) {
        // Exceptions from the picker, the reading and the upload end up here. If the page is gone,
        // there is nobody to tell and nothing to reset.
        if (self)
            showFailure(AccountTexts::of(self).avatarUpdateFailed());
    }
}

// Ends an attempt with a message under the photo. Resetting the flag matters as much as the text:
// without it, later clicks would be ignored.
void DrawerAccountSettingsPage::showFailure(const QString &message)
{
    m_uploading = false;
    m_error = message;
    refresh();
}

bool DrawerAccountSettingsPage::event(QEvent *event)
{
    // The page can be built before it has a window, or be moved to another one, so the window is
    // looked up again on both events.
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show)
        followWindow();
    return PageScaffold::event(event);
}

// The back control follows the window the page sits in.
void DrawerAccountSettingsPage::followWindow()
{
    // Show can arrive many times. Without dropping the old connections, each one would add another
    // call per signal, and a former window would keep calling in.
    for (const auto &connection : std::as_const(m_windowConnections))
        disconnect(connection);
    m_windowConnections.clear();
    if (auto *chrome = DesktopWindowChrome::of(this)) {
        m_windowConnections.append(connect(chrome,
                                           &DesktopWindowChrome::nativeBackChanged,
                                           this,
                                           &DrawerAccountSettingsPage::refreshLeading));
        m_windowConnections.append(connect(chrome,
                                           &DesktopWindowChrome::pageTitleBarChanged,
                                           this,
                                           &DrawerAccountSettingsPage::refreshLeading));
    }
    // Runs with or without a window chrome, because a move may have changed the answer before any
    // signal arrives.
    refreshLeading();
}

void DrawerAccountSettingsPage::refreshLeading()
{
    // The host's own back item does the job when the page bar is not lifted into the strip.
    const auto *chrome = DesktopWindowChrome::of(this);
    // The page bar's own back control is dropped only when the chrome has a native back item and
    // no page title bar; without a chrome it stays.
    appBar()->setAutomaticallyImplyLeading(
        !(chrome && chrome->nativeBack() && !chrome->pageTitleBar()));
}

// Sets the texts and states anew from the current data, so it can be called at any time and any
// number of times.
void DrawerAccountSettingsPage::refresh()
{
    const AppStrings &texts = strings(this);
    const AccountTexts accountTexts(texts);
    const PlatformTexts platformTexts(texts);
    const VantleAppTheme &theme = ThemeScope::of(this);
    appBar()->setTitle(texts.accountLabel());
    // A session that no longer exists is treated like a missing user: general label, no photo, no
    // email.
    const std::optional<AuthUser> user = m_session ? m_session->user() : std::optional<AuthUser>();
    const QString label = accountLabel(user, texts);
    m_avatar->setContent(label,
                         user ? user->avatarUrl.value_or(QString()) : QString(),
                         m_uploading,
                         accountTexts.changePhotoLabel(),
                         accountTexts.uploadingPhotoLabel());
    // m_error is empty except after a failed attempt, so the label takes up room only then.
    m_errorLabel->setVisible(m_error.has_value());
    m_errorLabel->setText(m_error.value_or(QString()));
    m_errorLabel->setFont(theme.textTheme.bodySmall.font());
    m_errorLabel->setAccessibleName(m_error.value_or(QString()));

    m_identity->setTitle(label);
    const QString email = user ? user->email.value_or(QString()).trimmed() : QString();
    // The subtitle shown carries the invisible break characters; the plain email goes along as the
    // second argument.
    m_identity->setSubtitle(email.isEmpty() ? QString() : withCharacterBreakOpportunities(email),
                            email);
    m_terms->setTitle(platformTexts.termsOfServiceLabel());
    m_privacy->setTitle(platformTexts.privacyPolicyLabel());
    m_delete->setTitle(accountTexts.deleteAccountLabel());
    m_delete->setSubtitle(accountTexts.deleteAccountSubtitle());
}

void DrawerAccountSettingsPage::openLegalDocument(const QString &documentKey)
{
    AppNavigator *navigator = AppNavigator::of(this);
    if (!navigator || !m_session)
        return;
    QWidget *page = nullptr;
    // The builder is optional and may also return null; both cases lead to the placeholder page
    // below.
    if (m_legalDocument)
        page = m_legalDocument(*m_session, documentKey);
    if (!page) {
        // The title is given as a function of the texts, not as a finished string. It captures the
        // key by value, because it may run after this method has returned.
        page = new UnavailableAreaPage([documentKey](const AppStrings &texts) {
            const PlatformTexts documents(texts);
            return documentKey == kTermsKey ? documents.termsOfServiceLabel()
                                            : documents.privacyPolicyLabel();
        });
    }
    navigator->push(AppRoute::page(page, u"legal-document"_s));
}

// With a builder, its page is pushed on top of this one, and a null page leaves things as they
// are. Without a builder, this page closes with true as its result, which tells the opener to go
// on to the deletion.
void DrawerAccountSettingsPage::openAccountDeletion()
{
    AppNavigator *navigator = AppNavigator::of(this);
    if (!navigator)
        return;
    if (m_accountDeletion) {
        if (QWidget *page = m_accountDeletion())
            navigator->push(AppRoute::page(page, u"account-deletion"_s));
        return;
    }
    // The settings open the deletion once this page is gone.
    navigator->pop(QVariant(true));
}
