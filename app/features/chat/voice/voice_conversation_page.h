#pragma once

#include "features/chat/voice/voice_conversation_controller.h"

#include "platform/scope_follower.h"

#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

class ContentReportButton;
class PageAppBar;
class PageScaffold;
class QLabel;
class QLineEdit;
class QScrollArea;
class QToolButton;
class QVBoxLayout;
class VoiceCircleButton;
class VoiceOrb;

// The call screen: the orb, the status and error lines, the transcript (or a hint), the
// optional composer and the mute, keyboard and end buttons. The page owns the controller:
// it starts it after the first frame and disposes it when the page goes, which ends the
// call in the background.
class VoiceConversationPage : public QWidget
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds kPulseDuration{1400};
    static constexpr int kBubbleMaxWidth = 520;

    explicit VoiceConversationPage(VoiceConversationController *controller,
                                   QWidget *parent = nullptr);
    ~VoiceConversationPage() override;

    VoiceConversationController *controller() const { return m_controller; }
    bool isPulsing() const;
    // Ends the call once and closes the page when it is still the current route.
    QCoro::Task<> hangUp();
    // The composer's text, trimmed and not empty, goes to the agent.
    QCoro::Task<> sendComposerText();

    static QString statusLabel(VoiceConversationPhase phase, const class VoiceTexts &texts);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void render();
    void renderTranscript();
    void refreshTexts();
    void refreshStyle();

    QPointer<VoiceConversationController> m_controller;
    PageScaffold *m_scaffold = nullptr;
    PageAppBar *m_appBar = nullptr;
    ContentReportButton *m_reportCall = nullptr;
    QToolButton *m_hangUpAction = nullptr;
    VoiceOrb *m_orb = nullptr;
    QLabel *m_status = nullptr;
    QLabel *m_error = nullptr;
    QLabel *m_notice = nullptr;
    QScrollArea *m_transcript = nullptr;
    QWidget *m_transcriptBody = nullptr;
    QVBoxLayout *m_transcriptLayout = nullptr;
    QLabel *m_emptyHint = nullptr;
    QWidget *m_composer = nullptr;
    QLineEdit *m_composerField = nullptr;
    QToolButton *m_send = nullptr;
    VoiceCircleButton *m_mute = nullptr;
    VoiceCircleButton *m_keyboard = nullptr;
    VoiceCircleButton *m_end = nullptr;
    QVariantAnimation m_pulse;
    QList<VoiceConversationTurn> m_shownTurns;
    bool m_transcriptDirty = true;
    bool m_hangingUp = false;
    ScopeFollower m_scopes{
        this, ScopeFollower::each([this] { refreshTexts(); }, [this] { refreshStyle(); })};
};
