/*
 * Builds one checkbox row per collection and keeps the rows in step with a
 * StorageMembershipSheetState. The constructor creates the rows once; after that only their tick,
 * enabled flag and trailing icon change. A click goes through the toggled handler to
 * setIncluded(), and the state's changed() signal leads back to refresh(), which rewrites the rows
 * from the state. Rows and collections are matched by position, so both lists must keep the same
 * order.
 */
#include "features/storage/storage_membership_sheet.h"

#include "features/storage/storage_membership_sheet_state.h"
#include "features/storage/storage_sheet_parts.h"
#include "features/storage/storage_texts.h"

#include "core/detached_task.h"
#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "core/theme/vantle_tokens.h"
#include "platform/controls/circular_progress_indicator.h"
#include "platform/controls/lucide_glyphs.h"
#include "platform/desktop/app_dialogs.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QStyle>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace VantleToken;

namespace {

// Page indexes of a row's trailing stack. They follow the order of the addWidget() calls in the
// constructor: folder 0, spinner 1.
enum Trailing { kFolderIcon, kSpinner };

} // namespace

StorageMembershipSheet::StorageMembershipSheet(std::unique_ptr<StorageMembershipSheetState> state,
                                               QWidget *parent)
    : QWidget(parent), m_state(state.release())
{
    setObjectName(u"storage-membership-sheet"_s);
    // The initialiser released the unique_ptr, so this parent link is what deletes the state
    // together with the sheet.
    m_state->setParent(this);
    const StorageTexts texts = StorageTexts::of(parent);
    const AppStrings &appStrings = strings(parent);
    const VantleAppTheme &theme = ThemeScope::of(parent);
    setMinimumWidth(420);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(kPaddingXl, kPaddingL, kPaddingXl, kPaddingS);
    column->setSpacing(kPaddingXs);
    QLabel *title = StorageSheetParts::headline(texts.actionCollections());
    title->setContentsMargins(0, 0, 0, kPaddingS);
    column->addWidget(title);
    for (const StorageCollection &collection : m_state->collections()) {
        auto *row = new QWidget;
        row->setObjectName(u"storage-membership-row-"_s + collection.id);
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, kPaddingXs, 0, kPaddingXs);
        line->setSpacing(kPaddingM);
        auto *box = new QCheckBox(collection.name);
        box->setObjectName(u"storage-membership-"_s + collection.id);
        box->setAccessibleName(collection.name);
        auto *lines = new QVBoxLayout;
        lines->setSpacing(0);
        lines->addWidget(box);
        auto *count = new QLabel(appStrings.storageItemCount(collection.artifactCount));
        count->setFont(theme.textTheme.bodySmall.font());
        count->setStyleSheet(u"color: %1;"_s.arg(theme.colors.textMuted.name(QColor::HexArgb)));
        // Under the name, past the box.
        count->setContentsMargins(box->style()->pixelMetric(QStyle::PM_IndicatorWidth) +
                                      box->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing),
                                  0,
                                  0,
                                  0);
        lines->addWidget(count);
        line->addLayout(lines, 1);
        // Both pages are 20 pixels wide inside a fixed 24, so a row keeps its layout when the
        // spinner replaces the folder.
        auto *trailing = new QStackedWidget;
        trailing->setFixedSize(24, 24);
        auto *folder = new QLabel;
        folder->setPixmap(
            LucideGlyphs::icon(LucideGlyphs::kFolder, 20, theme.scheme.onSurfaceVariant)
                .pixmap(20, 20));
        trailing->addWidget(folder);
        auto *spinner = new CircularProgressIndicator;
        spinner->setStrokeWidth(2);
        spinner->setFixedSize(20, 20);
        trailing->addWidget(spinner);
        line->addWidget(trailing);
        // The handler outlives this loop, so it captures its own copy of the id.
        const QString id = collection.id;
        // Ticking a box for a non-member gives checked = true against isMember() = false and
        // starts the change. The refresh() that follows puts the tick back to the confirmed value,
        // which also undoes a click that setIncluded() refused.
        connect(box, &QCheckBox::toggled, this, [this, id](bool checked) {
            if (checked != m_state->isMember(id))
                runDetached(m_state->setIncluded(id, checked), u"storage membership"_s);
            // Shows the confirmed membership until the change is through.
            refresh();
        });
        m_rows.append({id, box, trailing});
        column->addWidget(row);
    }
    column->addStretch();
    connect(m_state, &StorageMembershipSheetState::changed, this, [this] { refresh(); });
    // Gives the new boxes their first ticks and enabled flags; the signal blocker in refresh()
    // keeps this from starting changes.
    refresh();
}

// The task finishes when the modal's own task does, and it hands back no result because confirmed
// changes are reported through the state.
QCoro::Task<> StorageMembershipSheet::open(QWidget *context,
                                           std::unique_ptr<StorageMembershipSheetState> state)
{
    auto *sheet = new StorageMembershipSheet(std::move(state), context);
    AppModalOptions options;
    options.scrollDesktopContent = true;
    QCoro::Task<std::optional<QVariant>> shown = showAppModal(context, sheet, std::move(options));
    co_await std::move(shown);
}

QCheckBox *StorageMembershipSheet::checkBox(const QString &collectionId) const
{
    for (const Row &row : m_rows) {
        if (row.collectionId == collectionId)
            return row.box;
    }
    return nullptr;
}

bool StorageMembershipSheet::showsSpinner(const QString &collectionId) const
{
    for (const Row &row : m_rows) {
        if (row.collectionId == collectionId)
            return row.trailing->currentIndex() == kSpinner;
    }
    return false;
}

void StorageMembershipSheet::refresh()
{
    const QList<StorageCollection> &collections = m_state->collections();
    for (qsizetype i = 0; i < m_rows.size() && i < collections.size(); ++i) {
        const Row &row = m_rows.at(i);
        // setChecked() would otherwise emit toggled, and the handler would call refresh() again
        // from inside this loop.
        const QSignalBlocker blocker(row.box);
        row.box->setChecked(m_state->isMember(row.collectionId));
        // canChange() is false for all collections while one change is pending, so a running
        // change disables the whole list, not just its own row.
        row.box->setEnabled(m_state->canChange(collections.at(i)));
        // An empty optional equals no string, so with nothing pending each row shows its folder.
        row.trailing->setCurrentIndex(
            m_state->pendingCollectionId() == row.collectionId ? kSpinner : kFolderIcon);
    }
}
