/*
 * Shows a modal with one button per collection and turns a press into the collection chosen. The
 * rows carry indexes, not collections: a click pops the navigator with its index, and the waiting
 * coroutine looks that up in its own list.
 */
#include "features/storage/storage_collection_chooser.h"

#include "core/theme/scaled_font.h"
#include "features/storage/storage_texts.h"

#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "core/theme/vantle_tokens.h"
#include "platform/controls/lucide_glyphs.h"
#include "platform/desktop/app_dialogs.h"
#include "platform/navigation/app_navigator.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace VantleToken;

namespace StorageCollectionChooser {

// The list is taken by value because it is read again after the co_await, when a caller's list
// might be gone. An empty list shows the title alone and can't yield a collection.
QCoro::Task<std::optional<StorageCollection>> choose(QWidget *context,
                                                     QList<StorageCollection> collections)
{
    const StorageTexts texts = StorageTexts::of(context);
    const AppStrings &appStrings = strings(context);
    const VantleAppTheme &theme = ThemeScope::of(context);
    auto *root = new QWidget;
    root->setObjectName(u"storage-collection-chooser"_s);
    root->setMinimumWidth(420);
    auto *column = new QVBoxLayout(root);
    column->setContentsMargins(kPaddingL, kPaddingL, kPaddingL, kPaddingL);
    auto *title = new QLabel(texts.setCollections());
    QFont font = title->font();
    font = scaledFont(font, 1.4);
    font.setWeight(QFont::DemiBold);
    title->setFont(font);
    column->addWidget(title);
    for (qsizetype index = 0; index < collections.size(); ++index) {
        const StorageCollection &collection = collections.at(index);
        auto *row = new QPushButton;
        row->setObjectName(u"storage-collection-choice-"_s + collection.id);
        row->setFlat(true);
        row->setIcon(LucideGlyphs::icon(LucideGlyphs::kCollection, 20, theme.scheme.onSurface));
        row->setIconSize(QSize(20, 20));
        row->setText(collection.name + u'\n' +
                     appStrings.storageItemCount(collection.artifactCount));
        // Without this the accessible name would come from the button text, item count included.
        row->setAccessibleName(collection.name);
        row->setStyleSheet(u"QPushButton { text-align: left; padding: 8px; }"_s);
        // The index is cast to int to match the type the modal is opened for below.
        QObject::connect(row, &QPushButton::clicked, root, [root, index] {
            if (AppNavigator *navigator = AppNavigator::of(root))
                navigator->pop(QVariant::fromValue(int(index)));
        });
        column->addWidget(row);
    }
    DesktopModalOptions options;
    options.scrollDesktopContent = true;
    QCoro::Task<std::optional<int>> shown =
        showDesktopModal<int>(context, root, std::move(options));
    const std::optional<int> chosen = co_await std::move(shown);
    // Closing without a choice gives no value. With three collections, 0 to 2 pass and anything
    // else counts as no choice.
    if (!chosen || *chosen < 0 || *chosen >= collections.size())
        co_return std::nullopt;
    co_return collections.at(*chosen);
}

} // namespace StorageCollectionChooser
