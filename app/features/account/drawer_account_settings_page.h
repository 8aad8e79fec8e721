#pragma once

#include "core/auth/auth_user.h"
#include "platform/controls/select_gallery_image.h"
#include "platform/desktop/page_scaffold.h"
#include "platform/scope_follower.h"

#include <QCoroTask>
#include <QPointer>

#include <functional>
#include <optional>

class AppStrings;
class AuthSessionController;
class EditableAccountAvatar;
class QLabel;
class SettingsActionRow;

// The account page of the settings: the user's photo and name with the photo change, the
// terms of service and the privacy policy, and the way to account deletion. With a deletion
// builder the deletion page is pushed next to this page (the right pane of the two-pane
// settings); without one the page closes answering true, and the settings open deletion.
class DrawerAccountSettingsPage : public PageScaffold
{
    Q_OBJECT

public:
    // The inclusive limit of a new photo.
    static constexpr qint64 kAvatarMaxBytes = 2'097'152;
    using PageBuilder = std::function<QWidget *()>;
    using LegalDocumentBuilder =
        std::function<QWidget *(AuthSessionController &session, const QString &documentKey)>;

    // session outlives the page. Without legalDocument a placeholder page is shown.
    DrawerAccountSettingsPage(AuthSessionController &session,
                              PageBuilder accountDeletion = {},
                              ImageSelector imageSelector = {},
                              LegalDocumentBuilder legalDocument = {},
                              QWidget *parent = nullptr);

    // The trimmed display name, else the e-mail's part before its first "@" (the whole
    // e-mail when "@" is its first character or missing), else "Account".
    static QString accountLabel(const std::optional<AuthUser> &user, const AppStrings &strings);
    // A zero-width space between each two user-perceived characters.
    static QString withCharacterBreakOpportunities(const QString &text);
    // The upload type of a picked file: the declared type when there is one (only the four
    // image types pass), else by the file name's ending; none when not an accepted image.
    static std::optional<QString> avatarMimeType(const QString &declaredType,
                                                 const QString &fileName);

    // The photo change: pick, check type and size, upload, report.
    QCoro::Task<> pickAndUploadAvatar();

    bool isUploading() const { return m_uploading; }
    const std::optional<QString> &errorMessage() const { return m_error; }
    EditableAccountAvatar *avatarButton() const { return m_avatar; }
    QLabel *errorLabel() const { return m_errorLabel; }
    SettingsActionRow *identityRow() const { return m_identity; }
    SettingsActionRow *termsRow() const { return m_terms; }
    SettingsActionRow *privacyRow() const { return m_privacy; }
    SettingsActionRow *deleteAccountRow() const { return m_delete; }

protected:
    bool event(QEvent *event) override;

private:
    void followWindow();
    void refresh();
    void refreshLeading();
    void openLegalDocument(const QString &documentKey);
    void openAccountDeletion();
    void showFailure(const QString &message);

    QPointer<AuthSessionController> m_session;
    PageBuilder m_accountDeletion;
    ImageSelector m_imageSelector;
    LegalDocumentBuilder m_legalDocument;
    bool m_uploading = false;
    std::optional<QString> m_error;
    EditableAccountAvatar *m_avatar = nullptr;
    QLabel *m_errorLabel = nullptr;
    SettingsActionRow *m_identity = nullptr;
    SettingsActionRow *m_terms = nullptr;
    SettingsActionRow *m_privacy = nullptr;
    SettingsActionRow *m_delete = nullptr;
    QList<QMetaObject::Connection> m_windowConnections;
    ScopeFollower m_scopes{this, ScopeFollower::both([this] { refresh(); })};
};
