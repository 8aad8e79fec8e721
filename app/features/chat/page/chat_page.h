#pragma once

#include "features/chat/chat_page_inputs.h"

#include "core/app_clock.h"
#include "platform/scope_follower.h"

#include <QCoroTask>
#include <QHash>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>

class CameraBackend;
class ChatBottomFollower;
class ChatMediaTile;
class ChatRunMedia;
class ChatConversationRow;
class ChatConversationView;
class ChatMessageListModel;
class ChatModelPicker;
class ChatPageState;
class ChatRoutingNoticeBanner;
class ChatSendShortcut;
class ChatService;
class ComposerTextEdit;
class QLabel;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

// The conversation screen: the routing notice, the windowed list of messages (or the loading
// and welcome states), the inline error with Retry, and the composer area (at most 0.65 of
// the height): the routing preview, the quick actions with the model picker and the send
// shortcut, the attachment chips and the input bar. A view over ChatPageState.
class ChatPage : public QWidget
{
    Q_OBJECT
    // For the shell and its tests, which know no feature page.
    Q_PROPERTY(QString key READ key CONSTANT)

public:
    static constexpr int kMaxContentWidth = 960;
    static constexpr qreal kComposerShare = 0.65;
    static constexpr std::chrono::milliseconds kLongPress{500};

    explicit ChatPage(ChatPageInputs inputs, QWidget *parent = nullptr);
    ~ChatPage() override;

    const QString &key() const { return m_key; }
    ChatPageState &state() const { return *m_state; }
    ChatConversationView *conversationView() const { return m_list; }
    ChatBottomFollower &follower() const { return *m_follower; }
    // The list's follow of a message image that has its first frame.
    void handleMessageImageLoaded();

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setupContent();
    QWidget *setupComposer();
    void connectHooks();
    void refresh();
    void refreshTrailingButton();
    // As tall as its content, at most 0.65 of the page.
    void fitComposer();
    void refreshChips();
    void refreshModels();
    void refreshTexts();
    void refreshStyle();
    void bindRow(ChatConversationRow *row, int index);
    bool wasReportedByViewer(const struct ChatMessage &message) const;
    std::optional<QString> previousUserContent(int index) const;
    QCoro::Task<> showAttachmentSheet();
    QCoro::Task<> showPromptSamples(QString categoryId);
    QCoro::Task<> showModelSheet();
    void openModelsAndTasks();
    QCoro::Task<> showImagePreview(QString uri, struct ChatMessage message);
    // A finished run's media under its answer, kept by run id for the page's life.
    void bindRunMedia(ChatConversationRow *row);
    ChatRunMedia *runMediaFor(const QString &roomId, const QString &runId);
    QCoro::Task<> showMediaPreview(QPointer<ChatMediaTile> tile);

    QString m_key;
    QString m_iconHost;
    AppClock &m_clock;
    ChatPageState *m_state = nullptr;
    // Object scanner and live voice.
    CameraBackend *m_cameraBackend = nullptr;
    ChatService *m_chatService = nullptr;
    std::function<QWidget *(VoiceConversationRequest request)> m_voicePageBuilder;
    ChatMessageListModel *m_model = nullptr;
    ChatConversationView *m_list = nullptr;
    std::unique_ptr<ChatBottomFollower> m_follower;
    QVBoxLayout *m_column = nullptr;
    ChatRoutingNoticeBanner *m_notice = nullptr;
    ChatRoutingNoticeBanner *m_preview = nullptr;
    QWidget *m_loading = nullptr;
    QWidget *m_welcome = nullptr;
    QLabel *m_welcomeLogo = nullptr;
    QLabel *m_welcomeTitle = nullptr;
    QWidget *m_errorRow = nullptr;
    QLabel *m_error = nullptr;
    QPushButton *m_retry = nullptr;
    QScrollArea *m_composerArea = nullptr;
    QPushButton *m_imageAction = nullptr;
    QPushButton *m_translateAction = nullptr;
    QPushButton *m_tasksAction = nullptr;
    ChatModelPicker *m_picker = nullptr;
    QWidget *m_chips = nullptr;
    QWidget *m_inputBar = nullptr;
    QToolButton *m_attach = nullptr;
    ComposerTextEdit *m_field = nullptr;
    QToolButton *m_stop = nullptr;
    QToolButton *m_send = nullptr;
    QToolButton *m_voice = nullptr;
    ChatSendShortcut *m_sendShortcut = nullptr;
    QHash<QString, ChatRunMedia *> m_runMedia;
    AppClock::Timer m_longPress;
    bool m_longPressed = false;
    quint64 m_shownRevision = 0;
    quint64 m_shownSeed = 0;
    qsizetype m_shownChips = -1;
    QList<const void *> m_shownChipData;
    // While the field is set from the state, its change is not the user's.
    bool m_refreshing = false;
    ScopeFollower m_scopes{
        this, ScopeFollower::each([this] { refreshTexts(); }, [this] { refreshStyle(); }), {}};
};
