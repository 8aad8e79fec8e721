#pragma once

class ChatSendShortcut;
class ComposerTextEdit;

// Gives field chat's send key: the stored choice, read the first time any field asks, and
// every later change of it. shortcut may be null: Enter then sends.
void followSendShortcut(ComposerTextEdit *field, ChatSendShortcut *shortcut);
