#pragma once

#include <QPointer>
#include <QString>
#include <QToolButton>

#include <functional>
#include <memory>

class ComposerTextEdit;
class SpeechEngine;
class SystemChatSpeechInput;

// Dictation into one chat's field: each result replaces what the run dictated before, after
// the draft as it stood at the start (trailing white space dropped, one space between).
// Stops when pressed again, when disabled and when it goes.
class DevelopmentVoiceButton : public QToolButton
{
    Q_OBJECT

public:
    DevelopmentVoiceButton(ComposerTextEdit *field,
                           SpeechEngine &engine,
                           QWidget *parent = nullptr);
    ~DevelopmentVoiceButton() override;

    void setTooltips(const QString &idle, const QString &listening);
    void setOnFailed(std::function<void()> onFailed) { m_onFailed = std::move(onFailed); }
    bool isListening() const { return bool(m_listening); }
    // While a result is being written into the field: not an edit of the user's.
    bool isWriting() const { return m_writing; }
    // Starts or stops dictation.
    void toggle();
    void stop();

Q_SIGNALS:
    void listeningChanged(bool listening);

protected:
    void changeEvent(QEvent *event) override;

private:
    struct Run
    {};
    void start();
    void end(const std::shared_ptr<Run> &run, bool failed);
    void refresh();

    QPointer<ComposerTextEdit> m_field;
    std::unique_ptr<SystemChatSpeechInput> m_speech;
    // The current run, none when idle; callbacks of any other run change nothing.
    std::shared_ptr<Run> m_listening;
    bool m_writing = false;
    std::function<void()> m_onFailed;
    QString m_idleTooltip;
    QString m_listeningTooltip;
};
