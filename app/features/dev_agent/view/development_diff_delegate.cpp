/*
 * Measures and paints one-line text entries whose kind and text come from the model's roles.
 * setLook() fixes the row height from the fonts, while the content width is set from outside;
 * paint() reports through a callback when an entry needs more than that width.
 */
#include "features/dev_agent/view/development_diff_delegate.h"

#include "features/dev_agent/view/development_diff_model.h"

#include <QFontMetrics>
#include <QPainter>

#include <climits>

namespace {

constexpr int kHorizontalPadding = 8;
constexpr int kVerticalPadding = 1;
// Shared by entryWidth() and paint(), so that measured and drawn widths follow the same tab and
// single-line rules.
constexpr int kTextFlags =
    Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextExpandTabs;

} // namespace

DevelopmentDiffDelegate::DevelopmentDiffDelegate(QObject *parent) : QAbstractItemDelegate(parent)
{}

void DevelopmentDiffDelegate::setLook(Look look)
{
    m_look = std::move(look);
    int height = 0;
    // With font heights of 15, 18 and 16 the row becomes 18 + 2 * 1 = 20. The content width is not
    // touched here, though it depends on the fonts too.
    for (const QFont *font : {&m_look.file, &m_look.heading, &m_look.line})
        height = qMax(height, QFontMetrics(*font).height());
    m_rowHeight = height + 2 * kVerticalPadding;
}

const QFont &DevelopmentDiffDelegate::fontOf(int kind) const
{
    switch (DevelopmentDiffModel::Kind(kind)) {
    case DevelopmentDiffModel::Kind::file:
        return m_look.file;
    case DevelopmentDiffModel::Kind::heading:
        return m_look.heading;
    case DevelopmentDiffModel::Kind::line:
        break;
    }
    return m_look.line;
}

int DevelopmentDiffDelegate::entryWidth(int kind, const QString &text) const
{
    // Half of INT_MAX is wide enough not to limit the text and leaves headroom for adding offsets
    // to it.
    const QRect bounds = QFontMetrics(fontOf(kind))
                             .boundingRect(QRect(0, 0, INT_MAX / 2, m_rowHeight), kTextFlags, text);
    return bounds.width() + 2 * kHorizontalPadding;
}

void DevelopmentDiffDelegate::paint(QPainter *painter,
                                    const QStyleOptionViewItem &option,
                                    const QModelIndex &index) const
{
    const bool selected = option.state.testFlag(QStyle::State_Selected);
    if (selected)
        painter->fillRect(option.rect, m_look.selection);
    const int kind = index.data(DevelopmentDiffModel::kKindRole).toInt();
    const QString text = index.data(Qt::DisplayRole).toString();
    painter->save();
    painter->setFont(fontOf(kind));
    painter->setPen(selected ? m_look.selectedText : m_look.text);
    // Unbounded to the right: a long line runs on and the view scrolls sideways to it.
    const QRect area(option.rect.left() + kHorizontalPadding,
                     option.rect.top(),
                     INT_MAX / 2,
                     option.rect.height());
    QRect drawn;
    painter->drawText(area, kTextFlags, text, &drawn);
    painter->restore();
    // QRect::right() is left + width - 1, hence the + 1. Text 100 wide in a row starting at 0
    // gives 107 + 1 - 0 + 8 = 116, the same as entryWidth(). Subtracting the row's left edge keeps
    // sideways scrolling out of the result.
    const int wanted = drawn.right() + 1 - option.rect.left() + kHorizontalPadding;
    if (wanted > m_contentWidth && m_onWider)
        m_onWider(wanted);
}

QSize DevelopmentDiffDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    return {m_contentWidth, m_rowHeight};
}
