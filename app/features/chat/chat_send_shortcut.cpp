/*
 * Keeps the send-key choice in memory and in the preference store, reading the store once and
 * emitting changed() only when the value in memory differs.
 */
#include "features/chat/chat_send_shortcut.h"

#include "core/preferences.h"

using namespace Qt::StringLiterals;

ChatSendShortcut::ChatSendShortcut(Preferences *preferences, QObject *parent)
    : QObject(parent), m_preferences(preferences)
{}

void ChatSendShortcut::load()
{
    if (m_loaded)
        return;
    m_loaded = true;
    if (!m_preferences)
        return;
    // A missing or mistyped value reads as Enter to send.
    const bool stored = m_preferences->boolean(QString::fromLatin1(kPreferenceKey)).value_or(false);
    if (stored == m_sendWithShiftEnter)
        return;
    m_sendWithShiftEnter = stored;
    Q_EMIT changed();
}

bool ChatSendShortcut::select(bool sendWithShiftEnter)
{
    // Loading first means the comparison below runs against the stored value, so choosing that
    // same value again emits no further change.
    load();
    if (!m_preferences ||
        !m_preferences->setBoolean(QString::fromLatin1(kPreferenceKey), sendWithShiftEnter))
        return false;
    if (m_sendWithShiftEnter != sendWithShiftEnter) {
        m_sendWithShiftEnter = sendWithShiftEnter;
        Q_EMIT changed();
    }
    return true;
}
