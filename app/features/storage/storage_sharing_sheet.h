#pragma once

#include "features/storage/storage_artifact.h"
#include "features/storage/storage_capabilities.h"
#include "features/storage/storage_sharing_sheet_state.h"

#include <QCoroTask>
#include <QList>
#include <QWidget>

class AppClock;
class ModalSelectField;
class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QVBoxLayout;
class StorageExpiryField;
class StorageService;

// "Sharing and access" of one artifact: a new link and an e-mail invitation where the artifact
// and the organisation allow them, the status line, and the existing access and links with
// their revoke buttons. A view over StorageSharingSheetState.
class StorageSharingSheet : public QWidget
{
    Q_OBJECT

public:
    static constexpr double kHeightShare = 0.9;
    static constexpr int kWidth = 640;

    // Prompts left empty are the window's: the clipboard, the shared dialog and the pickers.
    StorageSharingSheet(StorageArtifact artifact,
                        StorageCapabilities capabilities,
                        StorageService &storage,
                        AppClock &clock,
                        StorageSharingSheetState::Prompts prompts,
                        QWidget *parent = nullptr);

    static QCoro::Task<> open(QWidget *context,
                              StorageArtifact artifact,
                              StorageCapabilities capabilities,
                              StorageService &storage,
                              AppClock &clock);

    StorageSharingSheetState *state() const { return m_state; }
    QWidget *linkSection() const { return m_linkSection; }
    QWidget *inviteSection() const { return m_inviteSection; }
    QLabel *messageLabel() const { return m_message; }
    QProgressBar *progress() const { return m_progress; }
    // The revoke buttons of the rows, in list order.
    const QList<QPushButton *> &revokeButtons() const { return m_revokeButtons; }
    // The rows' titles and subtitles, in list order.
    QStringList accessRowTexts() const;
    QStringList linkRowTexts() const;

private:
    void refresh();
    void rebuildRows();
    QLabel *caption(QVBoxLayout *column, const QString &text);

    StorageSharingSheetState *m_state = nullptr;
    QProgressBar *m_progress = nullptr;
    QWidget *m_linkSection = nullptr;
    QCheckBox *m_requirePasscode = nullptr;
    QLabel *m_passcodeCaption = nullptr;
    QLineEdit *m_passcode = nullptr;
    QLineEdit *m_maxAccess = nullptr;
    StorageExpiryField *m_linkExpiry = nullptr;
    QCheckBox *m_linkDownload = nullptr;
    QPushButton *m_createLink = nullptr;
    QWidget *m_inviteSection = nullptr;
    QLineEdit *m_email = nullptr;
    ModalSelectField *m_scope = nullptr;
    StorageExpiryField *m_inviteExpiry = nullptr;
    QCheckBox *m_inviteDownload = nullptr;
    QPushButton *m_invite = nullptr;
    QLabel *m_message = nullptr;
    QLabel *m_noAccess = nullptr;
    QVBoxLayout *m_accessRows = nullptr;
    QLabel *m_noLinks = nullptr;
    QVBoxLayout *m_linkRows = nullptr;
    QList<QPushButton *> m_revokeButtons;
    // What the rows were last built from.
    QList<StorageShareGrant> m_shownGrants;
    QList<StorageShareInvitation> m_shownInvitations;
    QList<StorageShareLink> m_shownLinks;
    bool m_rowsBuilt = false;
};
