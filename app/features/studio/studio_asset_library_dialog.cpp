/*
 * Shows the rows of a StudioAssetLibrary in a dialog and waits, as a coroutine, for the one that
 * is picked. The library object holds the paging state, and the refresh closure copies it into the
 * model, the labels and the button after a change. "Load more" runs as a detached task that
 * updates the library and then refreshes, provided the dialog still exists. A mouse click and an
 * accessible press both go through the list's clicked signal, whose handler pops the dialog with a
 * value and so resumes the waiting function.
 */
#include "features/studio/studio_asset_library_dialog.h"

#include "features/studio/studio_asset_library.h"
#include "features/studio/studio_asset_library_model.h"
#include "features/studio/texts/studio_workflow_texts.h"

#include "core/app_exception.h"
#include "core/detached_task.h"
#include "core/images/image_cache_scope.h"
#include "core/images/image_file_cache.h"
#include "core/theme/theme_scope.h"
#include "platform/controls/painted_list_accessible.h"
#include "platform/delegate_image_loader.h"
#include "platform/desktop/app_dialogs.h"
#include "platform/navigation/app_navigator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr int kThumbnail = 48;
// 48 + 12 = 60, which leaves 6 pixels above and below the thumbnail once paint() centres it.
constexpr int kRowHeight = kThumbnail + 12;

// A line: the thumbnail cropped to fill 48 by 48, then the name.
class LibraryDelegate : public QStyledItemDelegate
{
public:
    LibraryDelegate(QListView *view, DelegateImageLoader *images)
        : QStyledItemDelegate(view), m_view(view), m_images(images)
    {}

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const override
    {
        return {option.rect.width(), kRowHeight};
    }

    void paint(QPainter *painter,
               const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        const VantleAppTheme &theme = ThemeScope::of(m_view);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        if (option.state & QStyle::State_MouseOver) {
            painter->setPen(Qt::NoPen);
            painter->setBrush(theme.scheme.surfaceContainerHighest);
            painter->drawRoundedRect(option.rect.adjusted(0, 1, 0, -1), 8, 8);
        }
        const QRect thumb(option.rect.left() + 6,
                          option.rect.top() + (option.rect.height() - kThumbnail) / 2,
                          kThumbnail,
                          kThumbnail);
        QPainterPath clip;
        clip.addRoundedRect(thumb, 6, 6);
        // The clip rounds the corners of both the placeholder fill and the image. It has to be
        // lifted before the name is drawn, because the name lies outside the thumbnail and would
        // not show.
        painter->setClipPath(clip);
        // This fill stays visible as the placeholder while there is no loader, no address or no
        // image yet.
        painter->fillRect(thumb, theme.scheme.surfaceContainerHigh);
        const QString url = index.data(StudioAssetLibraryModel::ThumbnailRole).toString();
        if (m_images && !url.isEmpty()) {
            const qreal ratio = m_view->devicePixelRatioF();
            // The size is asked for in device pixels, 96 by 96 at a ratio of 2, and drawn into the
            // 48 by 48 logical rectangle so it stays sharp. Passing the index lets imageReady name
            // the row to repaint.
            const QImage image = m_images->image(url, thumb.size() * ratio, index);
            if (!image.isNull())
                painter->drawImage(thumb, image);
        }
        painter->setClipping(false);
        painter->setPen(theme.scheme.onSurface);
        painter->setFont(theme.textTheme.bodyMedium.font());
        // The text starts at 66 = 6 margin + 48 thumbnail + 12 gap and ends 8 before the right
        // edge, so a row 480 wide leaves 406 for the name before it is elided.
        const QRect text = option.rect.adjusted(kThumbnail + 18, 0, -8, 0);
        painter->drawText(text,
                          Qt::AlignLeft | Qt::AlignVCenter,
                          painter->fontMetrics().elidedText(
                              index.data().toString(), Qt::ElideRight, text.width()));
        painter->restore();
    }

private:
    QListView *m_view;
    DelegateImageLoader *m_images;
};

// Each line is an item whose press picks it, as a click does.
class LibraryItems : public PaintedListAccessible::Items
{
public:
    explicit LibraryItems(QListView *view) : m_view(view) {}
    int count() const override { return m_view->model()->rowCount(); }
    QString name(int row) const override
    {
        return m_view->model()->index(row, 0).data().toString();
    }
    QRect rect(int row) const override
    {
        return m_view->visualRect(m_view->model()->index(row, 0));
    }
    QStringList buttonNames(int) const override { return {}; }
    QList<QRect> buttonRects(int) const override { return {}; }
    // Emitting the view's own signal runs the handler connected in chooseStudioLibraryVisual, so
    // its loading check holds for this route too.
    void open(int row) override { Q_EMIT m_view->clicked(m_view->model()->index(row, 0)); }
    void pressButton(int, int) override {}

private:
    QListView *m_view;
};

} // namespace

// The widgets are children of dialog, while the library is shared with the closures. A page
// request still running after the dialog has closed therefore keeps its library alive.
QCoro::Task<std::optional<QString>>
chooseStudioLibraryVisual(QWidget *context,
                          std::shared_ptr<StudioAssetLibrary> library,
                          std::function<QString(const std::exception &)> message)
{
    const StudioWorkflowTexts texts = StudioWorkflowTexts::of(context);
    auto *dialog = new QWidget;
    dialog->setObjectName(u"studio-library-dialog"_s);
    auto *column = new QVBoxLayout(dialog);
    column->setContentsMargins(24, 24, 24, 20);
    column->setSpacing(12);
    auto *heading = new QLabel(texts.libraryTitle(), dialog);
    heading->setFont(ThemeScope::of(context).textTheme.titleLarge.font());
    column->addWidget(heading);

    auto *empty = new QLabel(texts.libraryEmpty(), dialog);
    empty->setObjectName(u"studio-library-empty"_s);
    empty->setProperty("tone", u"muted"_s);
    column->addWidget(empty);
    auto *error = new QLabel(dialog);
    error->setObjectName(u"studio-library-error"_s);
    // Plain text keeps markup in a failure message from being interpreted.
    error->setTextFormat(Qt::PlainText);
    error->setWordWrap(true);
    error->setProperty("tone", u"error"_s);
    column->addWidget(error);

    auto *model = new StudioAssetLibraryModel(dialog);
    auto *list = new QListView(dialog);
    list->setObjectName(u"studio-library-list"_s);
    list->setFixedWidth(480);
    list->setMinimumHeight(kRowHeight * 5);
    list->setMouseTracking(true);
    list->setFrameShape(QFrame::NoFrame);
    list->setUniformItemSizes(true);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setModel(model);
    DelegateImageLoader *images = nullptr;
    // Without an image cache in scope the loader stays null, and the delegate then paints
    // placeholders only.
    if (ImageFileCache *cache = ImageCacheScope::of(context)) {
        images = new DelegateImageLoader(*cache, list);
        QObject::connect(images,
                         &DelegateImageLoader::imageReady,
                         list,
                         [list](const QPersistentModelIndex &index) { list->update(index); });
    }
    list->setItemDelegate(new LibraryDelegate(list, images));
    PaintedListAccessible::attach(list, std::make_unique<LibraryItems>(list));
    column->addWidget(list, 1);

    auto *more = new QPushButton(texts.libraryLoadMore(), dialog);
    more->setObjectName(u"studio-library-more"_s);
    more->setProperty("variant", u"text"_s);
    column->addWidget(more, 0, Qt::AlignLeft);

    auto *cancel = new QPushButton(texts.editCancel(), dialog);
    cancel->setObjectName(u"studio-library-cancel"_s);
    cancel->setProperty("variant", u"text"_s);
    QObject::connect(cancel, &QPushButton::clicked, dialog, [cancel] {
        if (AppNavigator *navigator = AppNavigator::of(cancel))
            navigator->pop();
    });
    column->addWidget(cancel, 0, Qt::AlignRight);

    // The closure copies the widget pointers and the shared library, so it must run only while the
    // dialog exists.
    const auto refresh = [=] {
        // The model ignores an unchanged list, so a refresh that only alters the error or the
        // loading flag does not reset the view.
        model->setItems(library->items());
        empty->setVisible(library->items().isEmpty());
        error->setText(library->error().value_or(QString()));
        error->setVisible(library->error().has_value());
        list->setVisible(!library->items().isEmpty());
        more->setVisible(library->hasMore());
        more->setEnabled(!library->loading());
    };
    refresh();
    QObject::connect(list, &QListView::clicked, dialog, [list, library](const QModelIndex &index) {
        // Picking is ignored while a page is on its way.
        if (library->loading())
            return;
        if (AppNavigator *navigator = AppNavigator::of(list))
            navigator->pop(index.data(StudioAssetLibraryModel::StorageKeyRole).toString());
    });
    QObject::connect(more, &QPushButton::clicked, dialog, [=] {
        // The flag and the cleared error must be set before refresh(), which disables the button
        // and so stops a second request with the same cursor.
        library->setLoading(true);
        library->setError(std::nullopt);
        refresh();
        const QPointer<QWidget> shown = dialog;
        // The lambda captures nothing and takes its state as by-value parameters, because those
        // are kept in the coroutine frame. Captures would belong to the temporary closure, which
        // is gone once this statement ends.
        runDetached(
            [](std::shared_ptr<StudioAssetLibrary> library,
               std::function<QString(const std::exception &)> message,
               QPointer<QWidget> shown,
               std::function<void()> refresh) -> QCoro::Task<> {
                try {
                    co_await library->load();
                } catch (const AppException &failure) {
                    library->setError(message(failure));
                }
                // The refresh closure holds raw pointers to children of the dialog, so it must not
                // run once the dialog has been destroyed.
                if (!shown)
                    co_return;
                library->setLoading(false);
                refresh();
            }(library, message, shown, refresh),
            u"studio library page"_s);
    });

    QCoro::Task<std::optional<QVariant>> waiting = showAppDialogValue(context, dialog);
    const std::optional<QVariant> picked = co_await std::move(waiting);
    // No value and an invalid value both count as no choice. A row without a storage key still
    // gives a valid, empty string, which the caller has to check for.
    if (!picked || !picked->isValid())
        co_return std::nullopt;
    co_return picked->toString();
}
