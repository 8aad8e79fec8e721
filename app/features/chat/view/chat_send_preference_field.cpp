/*
 * Offers the two send keys in a select field whose value is a bool, true for Shift+Enter. A choice
 * goes to the shared shortcut object, and that object's changed signal brings every such field
 * back in line through refresh(). The shortcut may be null or go away earlier; the field then
 * shows Enter.
 */
#include "features/chat/view/chat_send_preference_field.h"

#include "features/chat/chat_send_shortcut.h"
#include "features/chat/chat_texts.h"

#include "core/debug_printer.h"
#include "platform/desktop/app_toast.h"
#include "platform/desktop/modal_select_field.h"

#include <QHBoxLayout>

using namespace Qt::StringLiterals;

ChatSendPreferenceField::ChatSendPreferenceField(ChatSendShortcut *shortcut, QWidget *parent)
    : QWidget(parent), m_shortcut(shortcut)
{
    setObjectName(u"chat-page-send-shortcut"_s);
    m_field = new ModalSelectField;
    m_field->setObjectName(u"chat-page-send-shortcut-field"_s);
    m_field->setOptionsKey(u"chat-page-send-shortcut-options"_s);
    m_field->setCompactWidth(kMenuWidth);
    m_field->setSearchable(false);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_field);
    m_field->setOnChangedAs<bool>([this](const bool &value) { select(value); });
    if (m_shortcut)
        connect(m_shortcut, &ChatSendShortcut::changed, this, &ChatSendPreferenceField::refresh);
    refreshTexts();
}

void ChatSendPreferenceField::select(bool sendWithShiftEnter)
{
    // A missing shortcut is treated like a refused save.
    if (m_shortcut && m_shortcut->select(sendWithShiftEnter))
        return;
    debugPrint(u"Unable to save chat send shortcut"_s);
    // The field shows the old choice again.
    refresh();
    AppToast::show(this, ChatTexts::of(this).sendShortcutSaveFailed(), AppToastTone::error);
}

void ChatSendPreferenceField::refresh()
{
    // Reads the stored state instead of remembering the last choice, so the field cannot drift
    // from the shortcut.
    m_field->setValue(m_shortcut && m_shortcut->sendWithShiftEnter());
}

void ChatSendPreferenceField::refreshTexts()
{
    const ChatTexts texts = ChatTexts::of(this);
    m_field->setLabel(texts.sendShortcutLabel());
    m_field->setAccessibleName(texts.sendShortcutLabel());
    m_field->setToolTip(texts.sendShortcutLabel());
    m_field->setOptions(
        {ModalSelectOption::of(false, texts.sendWithEnter(), texts.sendWithEnterDetail()),
         ModalSelectOption::of(
             true, texts.sendWithShiftEnter(), texts.sendWithShiftEnterDetail())});
    // The options have just been replaced, so the current value is set again after them.
    refresh();
}
