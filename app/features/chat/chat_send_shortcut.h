#pragma once

#include <QObject>
#include <QString>

class Preferences;

// Which key sends a message, one per process: every composer and every selector reads the
// same holder. False: Enter sends and Shift+Enter breaks the line; true: the other way round.
class ChatSendShortcut : public QObject
{
    Q_OBJECT

public:
    static constexpr auto kPreferenceKey = "chat.sendWithShiftEnter";

    // preferences may be null (no store): the choice then lives for this run only and a
    // change of it is refused.
    explicit ChatSendShortcut(Preferences *preferences, QObject *parent = nullptr);

    bool sendWithShiftEnter() const { return m_sendWithShiftEnter; }
    // Reads the stored choice the first time it is called; later calls do nothing, so a
    // read cannot overwrite a choice made after it.
    void load();
    // Stores a new choice and, when the store took it, makes it the current one. False
    // when it could not be written: the old choice stays.
    bool select(bool sendWithShiftEnter);

Q_SIGNALS:
    void changed();

private:
    Preferences *m_preferences = nullptr;
    bool m_loaded = false;
    bool m_sendWithShiftEnter = false;
};
