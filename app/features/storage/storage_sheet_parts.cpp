/*
 * Builds the widgets that storage sheets have in common and opens a sheet as a modal. Colours and
 * texts come from the scopes around the sheet and are read once, when a part is made or styled, so
 * a later change of theme needs another call. The labels, the divider and the close button are
 * returned without a parent; the layout they are added to gives them one.
 */
#include "features/storage/storage_sheet_parts.h"

#include "features/storage/storage_texts.h"

#include "core/theme/scaled_font.h"
#include "core/theme/theme_scope.h"
#include "core/theme/vantle_tokens.h"
#include "platform/controls/lucide_glyphs.h"
#include "platform/desktop/app_dialogs.h"
#include "platform/desktop/app_modal_sheet.h"
#include "platform/navigation/app_navigator.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

namespace {

// What the modal's own "Close" row under the content takes.
constexpr int kModalCloseRow = 48;

} // namespace

namespace StorageSheetParts {

QLabel *headline(const QString &text)
{
    auto *label = new QLabel(text);
    QFont font = label->font();
    font = scaledFont(font, 1.4);
    font.setWeight(QFont::DemiBold);
    label->setFont(font);
    return label;
}

QToolButton *closeButton(QWidget *sheet, const QString &objectName)
{
    const StorageTexts texts = StorageTexts::of(sheet);
    auto *close = new QToolButton;
    close->setObjectName(objectName);
    close->setAutoRaise(true);
    close->setToolTip(texts.close());
    close->setAccessibleName(texts.close());
    close->setIcon(
        LucideGlyphs::icon(LucideGlyphs::kClear, 18, ThemeScope::of(sheet).scheme.onSurface));
    // The sheet is the connection's context, so the connection ends with it. The navigator is
    // looked up on the click, since the button may be made before the sheet is placed in one.
    QObject::connect(close, &QToolButton::clicked, sheet, [sheet] {
        if (AppNavigator *navigator = AppNavigator::of(sheet))
            navigator->pop();
    });
    return close;
}

QFrame *divider()
{
    auto *line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    return line;
}

QLabel *heading(const QString &text)
{
    auto *label = new QLabel(text);
    QFont font = label->font();
    font = scaledFont(font, 1.1);
    font.setWeight(QFont::DemiBold);
    label->setFont(font);
    return label;
}

void styleFilled(QPushButton *button, const QWidget *sheet)
{
    const VantleAppTheme &theme = ThemeScope::of(sheet);
    button->setMinimumHeight(40);
    // Each arg() call fills the lowest-numbered markers still open, so the chain has to follow the
    // order %1 to %5. HexArgb keeps the alpha of the colours.
    button->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: "
                       "%3px; padding: 0 16px; } QPushButton:disabled { background: %4; color: "
                       "%5; }")
            .arg(theme.scheme.primary.name(QColor::HexArgb),
                 theme.scheme.onPrimary.name(QColor::HexArgb))
            .arg(VantleToken::kRadiusM)
            .arg(theme.scheme.surfaceContainerHighest.name(QColor::HexArgb),
                 theme.scheme.onSurfaceVariant.name(QColor::HexArgb)));
}

// Fixes the sheet's size from the window, then waits until the modal has closed. Without a window
// it uses the preferred width and a height of 800.
QCoro::Task<> show(QWidget *context, QWidget *sheet, int preferredWidth, double heightShare)
{
    const QWidget *window = context ? context->window() : nullptr;
    const int windowHeight = window ? window->height() : 800;
    // Never wider than the window leaves room for.
    const int width = window
                          ? std::min(preferredWidth, window->width() - 2 * VantleToken::kPaddingXl)
                          : preferredWidth;
    // A window 900 high with a share of 0.5 gives 450, if the cap allows it; the sheet then gets
    // 402, leaving 48 for the modal's close row.
    const int height = std::min(AppModalSheet::kMaxHeight, int(windowHeight * heightShare));
    sheet->setFixedSize(width, height - kModalCloseRow);
    // The modal takes the sheet's size: its own hint follows the content's layout, which a
    // fixed size does not change.
    AppModalOptions options;
    // Each pair has equal bounds, so the modal gets exactly this width and height.
    options.desktopConstraints = AppBoxConstraints{width, width, height, height};
    QCoro::Task<std::optional<QVariant>> shown = showAppModal(context, sheet, std::move(options));
    co_await std::move(shown);
}

} // namespace StorageSheetParts
