#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>

class QWidget;

// The save dialog of a PNG export (the conversation share image, the referral poster).
namespace ConversationSaveDialog {

// The one accepted type: "PNG image", image/png, public.png, ".png".
inline constexpr char16_t kTypeLabel[] = u"PNG image";
inline constexpr char kMimeType[] = "image/png";
inline constexpr char kExtension[] = "png";
// The dialog's objectName.
inline constexpr char kObjectName[] = "conversation-save-dialog";

// The name filter of the type group, as the file dialog shows it.
QString nameFilter();

// Opens the save dialog over parent's window with the suggested file name; the chosen path,
// or none when the user cancels or the window goes away.
QCoro::Task<std::optional<QString>> pick(QWidget *parent, QString suggestedFileName);

} // namespace ConversationSaveDialog
