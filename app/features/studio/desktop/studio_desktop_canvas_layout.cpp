/*
 * Places a canvas beside a panel of node titles, or, when the width is too small for the panel,
 * puts a button over the canvas that opens the same titles in a dialog. relayout makes that choice
 * and sets all geometry by hand; it runs on a resize, a new canvas and new titles. A pick from
 * either list ends in m_onSelect with the row number, so titles must be given in the order the
 * receiver counts nodes.
 */
#include "features/studio/desktop/studio_desktop_canvas_layout.h"

#include "features/studio/texts/studio_texts.h"

#include "core/theme/theme_scope.h"
#include "platform/controls/lucide_glyphs.h"
#include "platform/controls/outlined_card.h"
#include "platform/desktop/app_dialogs.h"
#include "platform/navigation/app_navigator.h"

#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QStringListModel>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Shared by the panel and the dialog, so both lists behave alike. Editing is off because a
// QStringListModel is editable by default and a double click would open an editor.
QListView *nodeListView(QStringListModel *model, QWidget *parent)
{
    auto *list = new QListView(parent);
    list->setModel(model);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setUniformItemSizes(true);
    list->setFrameShape(QFrame::NoFrame);
    list->setSpacing(2);
    list->setTextElideMode(Qt::ElideRight);
    return list;
}

} // namespace

StudioDesktopCanvasLayout::StudioDesktopCanvasLayout(QWidget *parent) : QWidget(parent)
{
    setObjectName(u"studio-canvas-layout"_s);
    m_model = new QStringListModel(this);
    m_panel = new QWidget(this);
    m_panel->setObjectName(u"studio-canvas-node-panel"_s);
    m_heading = new QLabel(m_panel);
    m_list = nodeListView(m_model, m_panel);
    m_list->setObjectName(u"studio-canvas-node-list"_s);
    auto *column = new QVBoxLayout(m_panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *heading = new QVBoxLayout;
    heading->setContentsMargins(16, 16, 16, 16);
    heading->addWidget(m_heading);
    column->addLayout(heading);
    auto *listBox = new QVBoxLayout;
    listBox->setContentsMargins(8, 0, 8, 8);
    listBox->addWidget(m_list, 1);
    column->addLayout(listBox, 1);
    const auto pick = [this](const QModelIndex &index) {
        if (index.isValid() && m_onSelect)
            m_onSelect(index.row());
    };
    // clicked answers the mouse and activated the Enter key.
    connect(m_list, &QListView::clicked, this, pick);
    connect(m_list, &QListView::activated, this, pick);

    auto *card = new OutlinedCard(u"studio-canvas-node-list-card"_s, 2, 0, this);
    m_listCard = card;
    m_listButton = new QToolButton(card);
    m_listButton->setObjectName(u"studio-canvas-node-list-button"_s);
    m_listButton->setAutoRaise(true);
    m_listButton->setIconSize(QSize(20, 20));
    m_listButton->setFixedSize(36, 36);
    card->column()->addWidget(m_listButton);
    // The handler does not wait for the dialog. Letting go of the task does not stop the
    // coroutine, which runs on until the dialog closes.
    connect(m_listButton, &QToolButton::clicked, this, [this] {
        QCoro::Task<> opening = openListDialog();
        Q_UNUSED(opening);
    });
    refresh();
}

// An empty result means the panel does not fit and the button takes its place.
std::optional<double> StudioDesktopCanvasLayout::panelWidth(double available)
{
    if (available < kPanelBreakpoint)
        return std::nullopt;
    // 0.26 of 800 is 208 and stays as it is; 0.26 of 1000 is 260 and is cut to 232.
    return std::clamp(0.26 * available, 176.0, 232.0);
}

// Takes over the canvas by making it a child and deletes the one before it. Null just removes the
// current canvas.
void StudioDesktopCanvasLayout::setCanvas(QWidget *canvas)
{
    // Without this check, setting the same canvas again would schedule it for deletion.
    if (m_canvas == canvas)
        return;
    if (m_canvas)
        m_canvas->deleteLater();
    m_canvas = canvas;
    if (canvas) {
        canvas->setParent(this);
        // Changing the parent hides a widget, so it has to be shown again.
        canvas->show();
    }
    relayout();
}

void StudioDesktopCanvasLayout::setNodeTitles(const QStringList &titles)
{
    // Setting the list resets the model, which would lose the current row and the scroll position,
    // so equal titles are left alone.
    if (m_model->stringList() != titles)
        m_model->setStringList(titles);
    relayout();
}

// Shows the titles as they are at opening; the dialog has its own model, so setNodeTitles does not
// alter it while it is open.
QCoro::Task<> StudioDesktopCanvasLayout::openListDialog()
{
    const QStringList titles = m_model->stringList();
    if (titles.isEmpty())
        co_return;
    const StudioTexts texts = StudioTexts::of(this);
    auto *content = new QWidget;
    content->setObjectName(u"studio-canvas-node-dialog"_s);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(8, 20, 8, 8);
    auto *heading = new QLabel(texts.canvasNodes(), content);
    heading->setContentsMargins(16, 0, 16, 8);
    heading->setFont(ThemeScope::of(this).textTheme.titleLarge.font());
    column->addWidget(heading);
    // The content owns the model, so both go together when the dialog is destroyed.
    auto *model = new QStringListModel(titles, content);
    QListView *list = nodeListView(model, content);
    list->setObjectName(u"studio-canvas-node-dialog-list"_s);
    list->setStyleSheet(u"QListView::item { min-height: 48px; padding-left: 16px; }"_s);
    column->addWidget(list, 1);
    content->setMinimumSize(320, 240);
    // Popping with the row closes the dialog and supplies the result that the coroutine is waiting
    // for.
    const auto choose = [list](const QModelIndex &index) {
        if (AppNavigator *navigator = AppNavigator::of(list); navigator && index.isValid())
            navigator->pop(QVariant(index.row()));
    };
    QObject::connect(list, &QListView::clicked, list, choose);
    QObject::connect(list, &QListView::activated, list, choose);
    // The layout may be destroyed while the dialog is open, so it is reached through a guarded
    // pointer after the wait.
    QPointer<StudioDesktopCanvasLayout> self(this);
    QCoro::Task<std::optional<int>> showing = showAppDialog<int>(this, content);
    const std::optional<int> chosen = co_await std::move(showing);
    // Closing the dialog without a pick gives no value and selects nothing.
    if (chosen && self && self->m_onSelect)
        self->m_onSelect(*chosen);
}

void StudioDesktopCanvasLayout::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayout();
}

// Paints the panel's background from here, behind the child widget, using the geometry relayout
// gave it.
void StudioDesktopCanvasLayout::paintEvent(QPaintEvent *)
{
    if (!m_panel->isVisible())
        return;
    QPainter p(this);
    const VantleColorScheme &scheme = ThemeScope::of(this).scheme;
    const QColor fill =
        scheme.surfaceContainerLow.isValid() ? scheme.surfaceContainerLow : scheme.surface;
    p.fillRect(m_panel->geometry(), fill);
}

// Shares the width between canvas and panel, with the panel on the right, or on the left in a
// right-to-left layout. With a panel of 232 in a width of 1000, the canvas gets 768 and the panel
// starts at 768, or at 0 when mirrored.
void StudioDesktopCanvasLayout::relayout()
{
    const std::optional<double> panel = panelWidth(width());
    const int panelWidth = panel ? qRound(*panel) : 0;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const int canvasWidth = width() - panelWidth;
    if (m_canvas)
        m_canvas->setGeometry(rtl ? panelWidth : 0, 0, canvasWidth, height());
    m_panel->setVisible(panel.has_value());
    if (panel)
        m_panel->setGeometry(rtl ? 0 : canvasWidth, 0, panelWidth, height());
    m_list->setVisible(m_model->rowCount() > 0);
    // The button needs both a missing panel and at least one title, since the dialog would not
    // open on an empty list.
    m_listCard->setVisible(!panel && m_model->rowCount() > 0);
    // The size is settled before the move, because the left edge is worked out from the card's
    // width.
    m_listCard->adjustSize();
    m_listCard->move(rtl ? 12 : width() - 12 - m_listCard->width(), 12);
    // A canvas set later lies above the card in the stacking order, so the card is raised each
    // time.
    m_listCard->raise();
    update();
}

void StudioDesktopCanvasLayout::refresh()
{
    // The button is the last widget the constructor creates, so once it exists the others used
    // here do too.
    if (!m_listButton)
        return;
    const StudioTexts texts = StudioTexts::of(this);
    const VantleAppTheme &theme = ThemeScope::of(this);
    m_heading->setText(texts.canvasNodes());
    m_heading->setFont(theme.textTheme.titleMedium.font());
    m_listButton->setToolTip(texts.canvasNodes());
    m_listButton->setAccessibleName(texts.canvasNodes());
    m_listButton->setIcon(
        LucideGlyphs::icon(LucideGlyphs::kLayoutList, 20, theme.scheme.onSurfaceVariant));
    m_list->setAccessibleName(texts.canvasNodes());
    // The panel's fill is painted by this widget, so a new theme needs a repaint here as well.
    update();
}
