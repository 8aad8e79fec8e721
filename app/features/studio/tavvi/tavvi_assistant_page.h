#pragma once

#include "features/studio/shared/tavvi/tavvi_authoring_service.h"
#include "features/studio/tavvi/tavvi_assistant_page_state.h"

#include "core/json.h"
#include "platform/desktop/page_scaffold.h"
#include "platform/scope_follower.h"

#include <QCoroTask>
#include <QList>

#include <functional>

class CountedTextField;
class ModalSelectField;
class Preferences;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QVBoxLayout;
class TavviAssistantStreamCard;

// The writing assistant over one project: the conversation with its answers, each with an
// apply button where its target takes one, the answer streaming in, and the composer with its
// target, model and ready-made instructions. It reads only the draft copy it was opened with
// and changes the workspace only through the inputs' onApply. Closing it stops the request in
// flight.
class TavviAssistantPage : public PageScaffold
{
    Q_OBJECT

public:
    using Wrap = std::function<QWidget *(QWidget *page)>;

    TavviAssistantPage(TavviAssistantPageState::Inputs inputs,
                       TavviAuthoringService authoring,
                       Preferences &preferences,
                       TavviStrings strings,
                       QWidget *parent = nullptr);
    ~TavviAssistantPage() override;

    // Pushes the page, wrapped by wrap when given, on context's navigator; completes when it
    // closes.
    static QCoro::Task<> open(QWidget *context,
                              TavviAssistantPageState::Inputs inputs,
                              TavviAuthoringService authoring,
                              Preferences &preferences,
                              Wrap wrap = {});

    TavviAssistantPageState &state() const { return *m_state; }
    ModalSelectField *conversationField() const { return m_conversation; }
    ModalSelectField *targetField() const { return m_target; }
    ModalSelectField *modelField() const { return m_model; }
    QPushButton *sendButton() const { return m_send; }
    QPushButton *stopButton() const { return m_stop; }
    QPlainTextEdit *inputEditor() const { return m_input; }
    TavviAssistantStreamCard *streamCard() const { return m_stream; }
    // The apply buttons of the answers, in conversation order.
    QList<QPushButton *> applyButtons() const;

private:
    QWidget *buildComposer();
    void refresh();
    void refreshMessages();

    TavviAuthoringService m_authoring;
    TavviAssistantPageState *m_state = nullptr;
    Json m_shownMessages;
    ModalSelectField *m_conversation = nullptr;
    QPushButton *m_newConversation = nullptr;
    QPushButton *m_checkHistory = nullptr;
    QVBoxLayout *m_messagesColumn = nullptr;
    TavviAssistantStreamCard *m_stream = nullptr;
    QLabel *m_progressLine = nullptr;
    QLabel *m_notice = nullptr;
    QProgressBar *m_busy = nullptr;
    ModalSelectField *m_target = nullptr;
    ModalSelectField *m_model = nullptr;
    QList<QPushButton *> m_quick;
    QPlainTextEdit *m_input = nullptr;
    CountedTextField *m_inputField = nullptr;
    QPushButton *m_send = nullptr;
    QPushButton *m_stop = nullptr;
    ScopeFollower m_scopes{this, ScopeFollower::both([this] { refresh(); })};
};
