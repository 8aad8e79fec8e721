#pragma once

#include "features/chat/chat_page_inputs.h"

#include "platform/scope_follower.h"

#include <QString>
#include <QWidget>

class ChatComposer;
class ChatMessageDelegate;
class ChatMessageListModel;
class ChatPageState;
class ChatSendShortcut;
class ModalSelectField;
class QLabel;
class QListView;
class QPushButton;

// The conversation screen: the messages as a list, the inline error with Retry above the
// field, and the field with Send and Stop. A view over ChatPageState.
class ChatPage : public QWidget
{
    Q_OBJECT
    // For the shell and its tests, which know no feature page.
    Q_PROPERTY(QString key READ key CONSTANT)

public:
    explicit ChatPage(ChatPageInputs inputs, QWidget *parent = nullptr);
    ~ChatPage() override;

    const QString &key() const { return m_key; }
    ChatPageState &state() const { return *m_state; }

private:
    void setupContent();
    void connectHooks();
    void refresh();
    void refreshModels();
    void refreshTexts();
    void refreshStyle();
    bool isNearBottom() const;

    QString m_key;
    ChatPageState *m_state = nullptr;
    ChatMessageListModel *m_model = nullptr;
    ChatMessageDelegate *m_delegate = nullptr;
    QListView *m_list = nullptr;
    QLabel *m_placeholder = nullptr;
    QLabel *m_notice = nullptr;
    QWidget *m_errorRow = nullptr;
    QLabel *m_error = nullptr;
    QPushButton *m_retry = nullptr;
    ModalSelectField *m_modelChoice = nullptr;
    ChatComposer *m_field = nullptr;
    QPushButton *m_send = nullptr;
    QPushButton *m_stop = nullptr;
    ChatSendShortcut *m_sendShortcut = nullptr;
    quint64 m_shownRevision = 0;
    // While the field is set from the state, its change is not the user's.
    bool m_refreshing = false;
    ScopeFollower m_scopes{
        this, ScopeFollower::each([this] { refreshTexts(); }, [this] { refreshStyle(); }), {}};
};
