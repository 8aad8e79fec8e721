#include "features/chat/view/follow_send_shortcut.h"

#include "features/chat/chat_send_shortcut.h"
#include "platform/controls/composer_text_edit.h"

void followSendShortcut(ComposerTextEdit *field, ChatSendShortcut *shortcut)
{
    if (!shortcut)
        return;
    shortcut->load();
    field->setSendWithShiftEnter(shortcut->sendWithShiftEnter());
    // Ends with either side: the field goes with its page, the shortcut with the module.
    QObject::connect(shortcut, &ChatSendShortcut::changed, field, [field, shortcut] {
        field->setSendWithShiftEnter(shortcut->sendWithShiftEnter());
    });
}
