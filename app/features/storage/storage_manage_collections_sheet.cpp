/*
 * Lets the user create and delete collections in a modal sheet. Control flows in a circle: the
 * widgets call the state, the state emits changed(), and refresh() copies busy flag, message,
 * owner type and list back into the widgets. Rows are rebuilt only when the list of ids differs
 * from the one last shown. The typed name is the exception, as it lives in the line edit until
 * submit() passes it on. Creation and deletion run as detached coroutines, so the sheet may close
 * while one is still waiting.
 */
#include "features/storage/storage_manage_collections_sheet.h"

#include "features/storage/storage_manage_collections_sheet_state.h"
#include "features/storage/storage_sheet_parts.h"
#include "features/storage/storage_texts.h"

#include "core/detached_task.h"
#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "core/theme/vantle_tokens.h"
#include "platform/controls/lucide_glyphs.h"
#include "platform/desktop/app_dialogs.h"
#include "platform/desktop/modal_select_field.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace VantleToken;

namespace {

// Rows beyond this height scroll inside the sheet.
constexpr int kRowsMaxHeight = 320;

} // namespace

StorageManageCollectionsSheet::StorageManageCollectionsSheet(
    std::unique_ptr<ManageCollectionsSheetState> state, QWidget *parent)
    : QWidget(parent), m_state(state.release())
{
    setObjectName(u"storage-manage-collections-sheet"_s);
    // The constructor released the unique_ptr, so this parent link is what deletes the state
    // together with the sheet. The state must not be null, since it is used from here on.
    m_state->setParent(this);
    const StorageTexts texts = StorageTexts::of(parent);
    const VantleAppTheme &theme = ThemeScope::of(parent);
    setMinimumWidth(460);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(kPaddingXl, kPaddingL, kPaddingXl, kPaddingS);
    column->setSpacing(kPaddingS);
    column->addWidget(StorageSheetParts::headline(texts.manageCollections()));

    column->addWidget(new QLabel(texts.collectionName()));
    m_name = new QLineEdit;
    m_name->setObjectName(u"storage-collection-name"_s);
    m_name->setAccessibleName(texts.collectionName());
    m_name->setPlaceholderText(texts.collectionName());
    // The limit and the counter both count UTF-16 units, so the counter cannot pass the limit by
    // typing; "Books" shows 5/160.
    m_name->setMaxLength(ManageCollectionsSheetState::kNameLimit);
    m_name->setMinimumHeight(40);
    column->addWidget(m_name);
    m_counter = new QLabel;
    m_counter->setObjectName(u"storage-collection-name-counter"_s);
    column->addWidget(m_counter, 0, Qt::AlignRight);
    const auto count = [this] {
        m_counter->setText(
            u"%1/%2"_s.arg(m_name->text().size()).arg(ManageCollectionsSheetState::kNameLimit));
    };
    connect(m_name, &QLineEdit::textChanged, this, count);
    // textChanged does not fire for the initial empty text, so the first 0/160 is set by hand.
    count();
    // Enter stays active while a request runs, unlike the create button; the busy check in
    // createCollection() turns such a second attempt away.
    connect(m_name, &QLineEdit::returnPressed, this, [this] {
        runDetached(submit(), u"storage collection create"_s);
    });

    m_type = new ModalSelectField;
    m_type->setObjectName(u"storage-collection-type"_s);
    m_type->setLabel(texts.collectionType());
    // The ids are the owner type values that setOwnerType() compares against; only the labels are
    // translated.
    m_type->setOptions({ModalSelectOption::of(u"user"_s, texts.personalCollection()),
                        ModalSelectOption::of(u"tenant"_s, texts.organizationCollection())});
    m_type->setOnChangedAs<QString>(
        [this](const QString &ownerType) { m_state->setOwnerType(ownerType); });
    m_type->setVisible(m_state->canCreateOrganizationCollections());
    column->addWidget(m_type);

    m_create = new QPushButton(texts.createCollection());
    m_create->setObjectName(u"storage-collection-create"_s);
    m_create->setIcon(LucideGlyphs::icon(LucideGlyphs::kFolderPlus, 18, theme.scheme.onPrimary));
    StorageSheetParts::styleFilled(m_create, parent);
    connect(m_create, &QPushButton::clicked, this, [this] {
        runDetached(submit(), u"storage collection create"_s);
    });
    column->addWidget(m_create, 0, Qt::AlignLeft);

    m_message = new QLabel;
    m_message->setObjectName(u"storage-collections-message"_s);
    m_message->setWordWrap(true);
    m_message->setFont(theme.textTheme.bodySmall.font());
    column->addWidget(m_message);

    m_empty = new QLabel(texts.noCollections());
    m_empty->setObjectName(u"storage-collections-empty"_s);
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setWordWrap(true);
    m_empty->setContentsMargins(0, kPaddingL, 0, kPaddingL);
    column->addWidget(m_empty);

    m_scroll = new QScrollArea;
    QScrollArea *scroll = m_scroll;
    scroll->setObjectName(u"storage-collections-rows"_s);
    // Lets the row container follow the width of the viewport, which the missing horizontal scroll
    // bar relies on.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setMaximumHeight(kRowsMaxHeight);
    m_rows = new QWidget;
    m_rowsLayout = new QVBoxLayout(m_rows);
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(0);
    scroll->setWidget(m_rows);
    scroll->viewport()->setAutoFillBackground(false);
    // Must come after setWidget(), which switches this property on for the widget it receives.
    // With both fills off, the sheet's own background shows through.
    m_rows->setAutoFillBackground(false);
    column->addWidget(scroll, 1);

    connect(m_state, &ManageCollectionsSheetState::changed, this, [this] { refresh(); });
    // Comes last because refresh() uses the type field, message, empty label, scroll area and row
    // layout created above.
    refresh();
}

QCoro::Task<>
StorageManageCollectionsSheet::open(QWidget *context,
                                    std::unique_ptr<ManageCollectionsSheetState> state)
{
    auto *sheet = new StorageManageCollectionsSheet(std::move(state), context);
    AppModalOptions options;
    QCoro::Task<std::optional<QVariant>> shown = showAppModal(context, sheet, std::move(options));
    // The value the sheet closes with is dropped: creations and deletions have already gone
    // through the state's callbacks.
    co_await std::move(shown);
}

// Finds the button by the id that rebuildRows() stored as a property. A collection that may not be
// managed has no button and so gives null, just like an unknown id.
QToolButton *StorageManageCollectionsSheet::deleteButton(const QString &collectionId) const
{
    for (QToolButton *button : m_deleteButtons) {
        if (button->property("collectionId").toString() == collectionId)
            return button;
    }
    return nullptr;
}

QCoro::Task<> StorageManageCollectionsSheet::submit()
{
    // The sheet can be destroyed while the creation is awaited, so this pointer is tested before
    // any member is used again.
    const QPointer<StorageManageCollectionsSheet> self(this);
    QCoro::Task<bool> create = m_state->createCollection(m_name->text());
    const bool created = co_await std::move(create);
    // The text is cleared only on success; after a failure or a refused call it stays for another
    // try.
    if (self && created)
        m_name->clear();
}

void StorageManageCollectionsSheet::refresh()
{
    const StorageTexts texts = StorageTexts::of(this);
    const bool busy = m_state->busy();
    m_type->setValue(m_state->ownerType());
    // setOwnerType() ignores changes while busy, so an enabled field could show a choice the state
    // never took.
    m_type->setEnabled(!busy);
    m_create->setEnabled(!busy);
    switch (m_state->message()) {
    case ManageCollectionsSheetState::Message::none:
        m_message->clear();
        break;
    case ManageCollectionsSheetState::Message::created:
        m_message->setText(texts.collectionCreated());
        break;
    case ManageCollectionsSheetState::Message::failed:
        m_message->setText(texts.actionFailed());
        break;
    }
    m_message->setVisible(m_state->message() != ManageCollectionsSheetState::Message::none);
    rebuildRows();
    // Done after rebuildRows() because that may have replaced the buttons, and new ones start
    // enabled. std::as_const keeps the loop from detaching the shared list.
    for (QToolButton *button : std::as_const(m_deleteButtons))
        button->setEnabled(!busy);
}

void StorageManageCollectionsSheet::rebuildRows()
{
    const QList<StorageCollection> &collections = m_state->collections();
    QList<QString> ids;
    for (const StorageCollection &collection : collections)
        ids.append(collection.id);
    // Set before the early return below: an empty list at first opening equals the empty
    // m_shownIds, yet the notice must still appear.
    m_empty->setVisible(collections.isEmpty());
    m_scroll->setVisible(!collections.isEmpty());
    // changed() also fires for busy and message updates, where the rows can stay. Comparing ids,
    // order included, is enough because the state only adds or removes collections; an edit that
    // kept the ids, such as a new name, would not be redrawn. During a creation the first signal
    // returns here, and the one after success brings a new id and rebuilds.
    if (ids == m_shownIds)
        return;
    m_shownIds = ids;
    // Emptied before the widgets are deleted, so that the list never holds dangling pointers.
    m_deleteButtons.clear();
    // takeAt() hands over the item, and deleting an item does not delete its widget, hence two
    // deletes. The trailing stretch has no widget, and deleting null is harmless.
    while (QLayoutItem *item = m_rowsLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const StorageTexts texts = StorageTexts::of(this);
    const AppStrings &appStrings = strings(this);
    const VantleAppTheme &theme = ThemeScope::of(this);
    for (const StorageCollection &collection : collections) {
        auto *row = new QWidget;
        row->setObjectName(u"storage-collection-row-"_s + collection.id);
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, kPaddingS, 0, kPaddingS);
        line->setSpacing(kPaddingM);
        auto *icon = new QLabel;
        icon->setPixmap(LucideGlyphs::icon(LucideGlyphs::kFolder, 20, theme.scheme.onSurfaceVariant)
                            .pixmap(20, 20));
        line->addWidget(icon);
        auto *lines = new QVBoxLayout;
        lines->setSpacing(2);
        auto *name = new QLabel(collection.name);
        // Ignoring the width hint keeps a long name from widening the row and pushing the delete
        // button out of view.
        name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        lines->addWidget(name);
        // Any owner type other than "tenant" is labelled as personal.
        auto *subtitle =
            new QLabel((collection.ownerType == u"tenant" ? texts.organizationCollection()
                                                          : texts.personalCollection()) +
                       u" · "_s + appStrings.storageItemCount(collection.artifactCount));
        subtitle->setFont(theme.textTheme.bodySmall.font());
        // HexArgb keeps the alpha channel, which the default name() would drop.
        subtitle->setStyleSheet(u"color: %1;"_s.arg(theme.colors.textMuted.name(QColor::HexArgb)));
        lines->addWidget(subtitle);
        line->addLayout(lines, 1);
        if (collection.canManage) {
            auto *remove = new QToolButton;
            remove->setObjectName(u"storage-collection-delete-"_s + collection.id);
            remove->setProperty("collectionId", collection.id);
            remove->setAutoRaise(true);
            remove->setToolTip(texts.actionDelete());
            remove->setAccessibleName(texts.actionDelete() + u' ' + collection.name);
            remove->setIcon(LucideGlyphs::icon(LucideGlyphs::kTrash, 18, theme.scheme.error));
            remove->setIconSize(QSize(18, 18));
            // The collection is captured by value, as the loop variable refers into the state's
            // list, which can change before the click.
            connect(remove, &QToolButton::clicked, this, [this, collection] {
                runDetached(m_state->deleteCollection(collection), u"storage collection delete"_s);
            });
            line->addWidget(remove);
            m_deleteButtons.append(remove);
        }
        m_rowsLayout->addWidget(row);
    }
    // Takes up spare height so that a few rows stay at the top; the next rebuild removes it with
    // the rows.
    m_rowsLayout->addStretch();
}
