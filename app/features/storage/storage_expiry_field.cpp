/*
 * A button that shows an expiry beside a button that clears it. Clicks only run the callbacks
 * given to the constructor; the field stores no date and changes nothing itself. The owner has to
 * answer by calling setValue, which also has to run once after construction, since until then the
 * wide button has no label.
 */
#include "features/storage/storage_expiry_field.h"

#include "features/storage/storage_sharing_sheet_state.h"
#include "features/storage/storage_texts.h"

#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "core/theme/vantle_tokens.h"
#include "platform/controls/lucide_glyphs.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QToolButton>

using namespace Qt::StringLiterals;

StorageExpiryField::StorageExpiryField(const QString &objectName,
                                       std::function<void()> onPick,
                                       std::function<void()> onClear,
                                       QWidget *parent)
    : QWidget(parent)
{
    setObjectName(objectName);
    const StorageTexts texts = StorageTexts::of(parent);
    const VantleAppTheme &theme = ThemeScope::of(parent);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(VantleToken::kPaddingXs);
    m_pick = new QPushButton;
    // Both buttons derive their names from the field's: a field named expiry holds expiry-pick and
    // expiry-clear.
    m_pick->setObjectName(objectName + u"-pick"_s);
    m_pick->setIcon(LucideGlyphs::icon(LucideGlyphs::kCalendar, 18, theme.scheme.primary));
    m_pick->setMinimumHeight(40);
    m_pick->setStyleSheet(
        u"QPushButton { border: 1px solid %1; border-radius: %2px; "
        "padding: 0 12px; text-align: left; }"_s.arg(theme.scheme.outline.name(QColor::HexArgb))
            .arg(VantleToken::kRadiusM));
    // The callback is moved into the lambda, which lives as long as the connection. The check
    // allows an empty callback, which would otherwise throw when called.
    connect(m_pick, &QPushButton::clicked, this, [onPick = std::move(onPick)] {
        if (onPick)
            onPick();
    });
    row->addWidget(m_pick, 1);
    m_clear = new QToolButton;
    m_clear->setObjectName(objectName + u"-clear"_s);
    m_clear->setAutoRaise(true);
    m_clear->setToolTip(texts.noExpiry());
    m_clear->setAccessibleName(texts.noExpiry());
    m_clear->setIcon(LucideGlyphs::icon(LucideGlyphs::kClear, 18, theme.scheme.onSurface));
    connect(m_clear, &QToolButton::clicked, this, [onClear = std::move(onClear)] {
        if (onClear)
            onClear();
    });
    row->addWidget(m_clear);
}

// The language is read on each call, so a label already shown keeps its language until the next
// setValue.
void StorageExpiryField::setValue(const std::optional<QDateTime> &value, bool enabled)
{
    const QString label = StorageSharingSheetState::expiryLabel(value, strings(this).isChinese());
    m_pick->setText(label);
    m_pick->setAccessibleName(label);
    m_pick->setEnabled(enabled);
    // Clearing needs both a value and an enabled field. A set date on a disabled field keeps its
    // label but loses this button, while an enabled field without a date can still be picked.
    m_clear->setVisible(value.has_value() && enabled);
}
