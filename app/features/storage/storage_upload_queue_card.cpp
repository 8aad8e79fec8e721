/*
 * Shows the upload queue as a titled list and turns a click, a key press or a screen reader's
 * press on a row into a call of the remove callback. Rows go from setRows or setRow into the
 * model, and the delegate paints them. The remove button is painted, not a widget, so clicks,
 * tooltips and accessibility share the delegate's removeRect. The presses meet in removeRow, which
 * checks the row's flags; the row itself stays until the model is given new rows.
 */
#include "features/storage/storage_upload_queue_card.h"

#include "features/storage/storage_row_controls_accessible.h"
#include "features/storage/storage_texts.h"
#include "features/storage/storage_upload_queue_delegate.h"
#include "features/storage/storage_upload_queue_model.h"

#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "core/theme/vantle_tokens.h"

#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMouseEvent>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace VantleToken;

StorageUploadQueueCard::StorageUploadQueueCard(Remove remove, QWidget *parent)
    : QFrame(parent), m_remove(std::move(remove))
{
    setObjectName(u"storage-upload-queue"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(kPaddingL, kPaddingM, kPaddingL, kPaddingM);
    column->setSpacing(4);
    m_title = new QLabel(this);
    column->addWidget(m_title);
    m_model = new StorageUploadQueueModel(this);
    m_delegate = new StorageUploadQueueDelegate(this);
    m_list = new QListView(this);
    m_list->setObjectName(u"storage-upload-rows"_s);
    m_list->setModel(m_model);
    m_list->setItemDelegate(m_delegate);
    // The delegate gives rows one fixed height, so the list need not measure them one by one.
    m_list->setUniformItemSizes(true);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->viewport()->setAutoFillBackground(false);
    m_list->setAttribute(Qt::WA_MouseTracking);
    // Two filters are needed: mouse and tooltip events arrive at the viewport, key presses at the
    // list itself.
    m_list->viewport()->installEventFilter(this);
    m_list->installEventFilter(this);
    StorageRowControlsAccessible::attach(m_list, this);
    column->addWidget(m_list);
    // The height depends on the row count alone, and the model changes its count only through a
    // reset; value changes need no new fit.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] { fitHeight(); });
    refreshStyle();
    refreshTexts();
    fitHeight();
}

void StorageUploadQueueCard::setRows(const QList<StorageUploadQueueRow> &rows)
{
    m_model->setRows(rows);
}

void StorageUploadQueueCard::setRow(int row, const StorageUploadQueueRow &values)
{
    m_model->setRow(row, values);
}

void StorageUploadQueueCard::removeRow(int row)
{
    if (row < 0 || row >= m_model->rows().size())
        return;
    // A copy, not a reference: the callback may lead to setRows, which replaces the list the
    // reference would point into.
    const StorageUploadQueueRow values = m_model->rows().at(row);
    // A row whose removal is already running is passed over, so pressing twice does not ask twice.
    if (values.removable && !values.removing && m_remove)
        m_remove(values);
}

bool StorageUploadQueueCard::rowHasControl(int row) const
{
    if (row < 0 || row >= m_model->rows().size())
        return false;
    const StorageUploadQueueRow &values = m_model->rows().at(row);
    // The same test as in removeRow, so a control is offered only where a press would have an
    // effect.
    return values.removable && !values.removing;
}

QString StorageUploadQueueCard::rowControlName(int row) const
{
    Q_UNUSED(row);
    return StorageTexts::of(this).removeUpload();
}

bool StorageUploadQueueCard::rowControlChecked(int row) const
{
    Q_UNUSED(row);
    return false;
}

QRect StorageUploadQueueCard::rowControlRect(int row) const
{
    // The rectangle is in viewport coordinates, as visualRect gives it; a row without a control
    // has an empty one.
    return rowHasControl(row)
               ? StorageUploadQueueDelegate::removeRect(m_list->visualRect(m_model->index(row, 0)))
               : QRect();
}

bool StorageUploadQueueCard::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_list->viewport() && event->type() == QEvent::MouseButtonRelease) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        const QModelIndex index = m_list->indexAt(mouse->position().toPoint());
        if (mouse->button() == Qt::LeftButton && index.isValid() &&
            StorageUploadQueueDelegate::removeRect(m_list->visualRect(index))
                .contains(mouse->position().toPoint())) {
            // The release is consumed even when removeRow declines, so it does not reach the list
            // as a click on the row.
            removeRow(index.row());
            return true;
        }
    }
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Selection is off, so the current row is the one the keys act on.
        if ((key == Qt::Key_Delete || key == Qt::Key_Backspace) &&
            m_list->currentIndex().isValid()) {
            removeRow(m_list->currentIndex().row());
            return true;
        }
    }
    if (watched == m_list->viewport() && event->type() == QEvent::ToolTip) {
        const auto *help = static_cast<QHelpEvent *>(event);
        const QModelIndex index = m_list->indexAt(help->pos());
        if (index.isValid() && StorageUploadQueueDelegate::removeRect(m_list->visualRect(index))
                                   .contains(help->pos())) {
            // The text is set before the event travels on, so the viewport finds it when it
            // handles this same event. Elsewhere on the row it is cleared, or the old text would
            // show there too.
            m_list->viewport()->setToolTip(StorageTexts::of(this).removeUpload());
        } else {
            m_list->viewport()->setToolTip(QString());
        }
    }
    return QFrame::eventFilter(watched, event);
}

void StorageUploadQueueCard::fitHeight()
{
    // An empty queue keeps the room of one row. With 56 per row, 0 rows give 58, and 9 rows are
    // cut to 6 and give 338 with scrolling allowed.
    const int rows = std::clamp<int>(int(m_model->rows().size()), 1, kVisibleRows);
    m_list->setFixedHeight(rows * StorageUploadQueueDelegate::kRowHeight + 2);
    m_list->setVerticalScrollBarPolicy(
        m_model->rows().size() > kVisibleRows ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

void StorageUploadQueueCard::refreshTexts()
{
    const StorageTexts texts = StorageTexts::of(this);
    m_title->setText(texts.uploadQueueTitle());
    m_list->setAccessibleName(texts.uploadQueueTitle());
    // The model is no widget with a scope to look up, so the card hands it the language.
    m_model->setChinese(texts.isChinese());
}

void StorageUploadQueueCard::refreshStyle()
{
    const VantleAppTheme &theme = ThemeScope::of(this);
    // HexArgb keeps the alpha of the colours. The first arg call fills %1 and %2 together, which
    // leaves %3 for the radius.
    setStyleSheet(u"StorageUploadQueueCard { background: %1; border: 1px solid %2; "
                  "border-radius: %3px; } QListView { background: transparent; }"_s
                      .arg(theme.colors.surfaceRaised.name(QColor::HexArgb),
                           theme.colors.strokeSubtle.name(QColor::HexArgb))
                      .arg(kRadiusM));
    m_title->setFont(theme.textTheme.titleSmall.font());
    // The delegate reads the theme while painting, so a repaint is enough to bring in the new
    // colours.
    m_list->viewport()->update();
}
