#pragma once

#include "features/dev_agent/page/draft_value.h"
#include "platform/scope_follower.h"

#include <QFrame>
#include <QList>
#include <QPointer>

#include <memory>

class AiDevelopmentPageState;
class DevelopmentAttachMenu;
class ComposerTextEdit;
class DevelopmentVoiceButton;
class ModalSelectField;
class ProjectWorkspace;
class QAction;
class QKeyEvent;
class QLayout;
class QMenu;
class QToolButton;
class QWidget;
class SpeechEngine;

// The message entry of one chat: its attachment chips, its text field and the row of the
// attachment menu, dictation, access and model selects, the catalogue's retry and Send.
// Made for one chat (a chat switch makes a new one), so every chat keeps its own field.
class DevelopmentComposer : public QFrame
{
    Q_OBJECT

public:
    DevelopmentComposer(AiDevelopmentPageState &state,
                        std::shared_ptr<ProjectWorkspace> chat,
                        SpeechEngine &speech,
                        QWidget *parent = nullptr);
    ~DevelopmentComposer() override;

    const std::shared_ptr<ProjectWorkspace> &chat() const { return m_chat; }
    // While the page or the chat's review is busy: nothing can be edited or sent.
    void setLocked(bool locked);
    bool isLocked() const { return m_locked; }
    // Reads the state again: the draft's attachments and the controls' rules.
    void refresh();
    bool canSend() const;

    ComposerTextEdit *field() const { return m_field; }
    QToolButton *attachButton() const { return m_attach; }
    // The open attachment menu, none while it is closed.
    DevelopmentAttachMenu *attachMenu() const;
    DevelopmentVoiceButton *voiceButton() const { return m_voice; }
    ModalSelectField *accessSelect() const { return m_accessSelect; }
    ModalSelectField *modelSelect() const { return m_modelSelect; }
    QToolButton *retryButton() const { return m_retry; }
    QToolButton *sendButton() const { return m_send; }
    // The field's context menu as it would open at pos (the caller owns it).
    QMenu *fieldMenu(const QPoint &pos);

    QSize sizeHint() const override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void send();
    void toggleAttachMenu();
    void paste();
    void fieldTextChanged();
    void fieldCaretMoved();
    // The field's text, selection and (while the input method composes) composing caret.
    DraftValue fieldValue() const;
    // Shows the chat's draft as the state last wrote it, caret included.
    void takeDraft();
    // The suggestion menus' part of the key handling: true when they take the key. peek only
    // asks (a shortcut override), it never acts.
    bool suggestionKey(QKeyEvent *key, bool peek);
    void rebuildChips();
    void refreshSelects();
    void refreshControls();
    void refreshTexts();
    void refreshStyle();
    void fitSelects();

    AiDevelopmentPageState &m_state;
    std::shared_ptr<ProjectWorkspace> m_chat;
    bool m_locked = false;
    bool m_settingText = false;
    QWidget *m_chips = nullptr;
    QLayout *m_chipsLayout = nullptr;
    ComposerTextEdit *m_field = nullptr;
    QToolButton *m_attach = nullptr;
    QPointer<DevelopmentAttachMenu> m_attachMenu;
    DevelopmentVoiceButton *m_voice = nullptr;
    ModalSelectField *m_accessSelect = nullptr;
    ModalSelectField *m_modelSelect = nullptr;
    QToolButton *m_retry = nullptr;
    QToolButton *m_send = nullptr;
    QWidget *m_group = nullptr;
    ScopeFollower m_scopes{
        this, ScopeFollower::each([this]() { refreshTexts(); }, [this]() { refreshStyle(); })};
};
