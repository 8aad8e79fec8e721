#include "features/dev_agent/view/development_diff_view.h"

#include "core/theme/theme_scope.h"
#include "core/theme/vantle_app_theme.h"
#include "features/dev_agent/view/development_diff_delegate.h"
#include "features/dev_agent/view/development_diff_model.h"
#include "features/dev_agent/view/development_workspace_texts.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontDatabase>
#include <QFontInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QScrollBar>
#include <QSignalBlocker>

#include <algorithm>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// The monospace face at the size of font.
QFont monospaceLike(const QFont &font)
{
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    if (font.pixelSize() > 0)
        mono.setPixelSize(font.pixelSize());
    else if (font.pointSizeF() > 0)
        mono.setPointSizeF(font.pointSizeF());
    return mono;
}

QFont inFace(QFont font, const QString &family)
{
    font.setFamily(family);
    return font;
}

} // namespace

DevelopmentDiffView::DevelopmentDiffView(QWidget *parent)
    : QTableView(parent)
    , m_model(new DevelopmentDiffModel(this))
    , m_delegate(new DevelopmentDiffDelegate(this))
{
    setObjectName(u"ai-development-diff"_s);
    setFrameShape(QFrame::NoFrame);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setShowGrid(false);
    // Tab leaves the view instead of stepping from line to line.
    setTabKeyNavigation(false);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    horizontalHeader()->hide();
    verticalHeader()->hide();
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setMinimumSectionSize(1);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setContextMenuPolicy(Qt::DefaultContextMenu);
    // Lines of text, not rows to pick: no hover band under the pointer.
    setStyleSheet(u"QAbstractItemView::item:hover { background: transparent; }"_s);
    setItemDelegate(m_delegate);
    setModel(m_model);
    m_delegate->setOnWider([this](int width) {
        // Painting found a wider entry than measured: grow once painting is over.
        if (m_growing)
            return;
        m_growing = true;
        QMetaObject::invokeMethod(
            this, [this, width] { growContentWidth(width); }, Qt::QueuedConnection);
    });
    applyTheme();
    refreshLabels();
}

void DevelopmentDiffView::setReview(std::shared_ptr<DevelopmentReview> review)
{
    if (m_model->review() == review)
        return;
    {
        // The reset's jump to the top is not the reader's scrolling: whoever keeps the
        // position per chat sets it once the entries are there.
        const QSignalBlocker blocker(verticalScrollBar());
        m_model->setReview(std::move(review));
        fitContentWidth();
        // The scroll range now, so a position kept for this review can be set at once.
        updateGeometries();
        // A new review starts at the top; the rows follow the bar, which moved unheard.
        verticalScrollBar()->setValue(0);
        verticalHeader()->setOffset(0);
    }
    viewport()->update();
}

const std::shared_ptr<DevelopmentReview> &DevelopmentDiffView::review() const
{
    return m_model->review();
}

int DevelopmentDiffView::entryCount() const
{
    return m_model->rowCount();
}

QString DevelopmentDiffView::entryText(int entry) const
{
    return m_model->entryText(entry);
}

QString DevelopmentDiffView::selectedText() const
{
    std::vector<int> rows;
    const QItemSelection selection = selectionModel()->selection();
    for (const QItemSelectionRange &range : selection)
        for (int row = range.top(); row <= range.bottom(); ++row)
            rows.push_back(row);
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    QStringList lines;
    lines.reserve(qsizetype(rows.size()));
    for (const int row : rows)
        lines.append(m_model->sourceText(row));
    return lines.join(u'\n');
}

void DevelopmentDiffView::copy()
{
    if (!selectionModel()->hasSelection())
        return;
    QApplication::clipboard()->setText(selectedText());
}

void DevelopmentDiffView::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Copy)) {
        copy();
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

void DevelopmentDiffView::contextMenuEvent(QContextMenuEvent *event)
{
    auto *menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction *copyAction = menu->addAction(DevelopmentWorkspaceTexts::of(this).copyDiff());
    copyAction->setShortcut(QKeySequence::Copy);
    copyAction->setEnabled(selectionModel()->hasSelection());
    connect(copyAction, &QAction::triggered, this, [this] { copy(); });
    menu->popup(event->globalPos());
    event->accept();
}

void DevelopmentDiffView::keyboardSearch(const QString &)
{
    // Typing does not search: it would read every line of a long patch on each key.
}

void DevelopmentDiffView::refreshLabels()
{
    const DevelopmentWorkspaceTexts texts = DevelopmentWorkspaceTexts::of(this);
    m_model->setLabels(texts.binaryFile(), texts.reviewGitDiff());
    fitContentWidth();
}

void DevelopmentDiffView::applyTheme()
{
    const VantleAppTheme &theme = ThemeScope::of(this);
    // The styles carry sizes and weights only; the face is the one around the view, as the
    // view's own font is the monospace one.
    const QString face =
        QFontInfo(parentWidget() ? parentWidget()->font() : QApplication::font()).family();
    const QFont line = monospaceLike(theme.textTheme.bodySmall.font());
    setFont(line);
    m_delegate->setLook({.file = inFace(theme.textTheme.bodyMedium.font(), face),
                         .heading = inFace(theme.textTheme.labelLarge.font(), face),
                         .line = line,
                         .text = theme.colors.textPrimary,
                         .selectedText = theme.colors.textPrimary,
                         .selection = theme.colors.selection});
    verticalHeader()->setDefaultSectionSize(m_delegate->rowHeight());
    fitContentWidth();
}

void DevelopmentDiffView::fitContentWidth()
{
    // The widest file entry and the longest line by characters stand for the rest; a wider
    // one found while painting widens the content then.
    int width = 0;
    const int file = m_model->longestFile();
    if (file >= 0)
        width =
            m_delegate->entryWidth(int(DevelopmentDiffModel::Kind::file), m_model->entryText(file));
    const int heading = m_model->fileCount();
    if (m_model->rowCount() > heading)
        width = qMax(width,
                     m_delegate->entryWidth(int(DevelopmentDiffModel::Kind::heading),
                                            m_model->entryText(heading)));
    const int line = m_model->longestLine();
    if (line >= 0)
        width = qMax(width,
                     m_delegate->entryWidth(int(DevelopmentDiffModel::Kind::line),
                                            m_model->entryText(heading + 1 + line)));
    m_delegate->setContentWidth(width);
    applyColumnWidth();
}

void DevelopmentDiffView::growContentWidth(int width)
{
    m_growing = false;
    if (width <= m_delegate->contentWidth())
        return;
    m_delegate->setContentWidth(width);
    applyColumnWidth();
}

void DevelopmentDiffView::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    applyColumnWidth();
}

void DevelopmentDiffView::applyColumnWidth()
{
    // Never narrower than the view, so a selected entry is marked across it.
    setColumnWidth(0, qMax(m_delegate->contentWidth(), viewport()->width()));
}
