#pragma once

#include <QString>

class QPushButton;
class QVBoxLayout;
class QWidget;

// The common frame of the marketplace's action dialogs: insets, width limits, the title and
// their buttons.
namespace MarketplaceDialogFrame {

inline constexpr int kMinWidth = 320;
inline constexpr int kMaxWidth = 420;

// The dialog's column, its title already in it; scopes gives the theme.
QVBoxLayout *column(QWidget *dialog,
                    const QWidget *scopes,
                    const QString &title,
                    const QString &titleName,
                    int maxWidth = kMaxWidth);
// A filled button, or a text button when text is set.
QPushButton *button(const QString &label, const QString &name, bool text);

} // namespace MarketplaceDialogFrame
