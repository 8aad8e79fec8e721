#pragma once

#include "core/theme/vantle_text_style.h"
#include "features/dev_agent/view/development_sidebar_row.h"

#include <QColor>
#include <QStyledItemDelegate>

struct VantleAppTheme;

// Paints the project sidebar's rows: "New chat" with its icon; a project with its expand
// control, its name and its actions button; its chats indented under the name with a trailing
// indicator; "Show more"; the "No recent projects" line. Highlighted rows sit on the secondary
// container colour. Heights follow the layout: 48 everywhere in the compact one, touch sized.
class DevelopmentSidebarDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using Kind = DevelopmentSidebarRow::Kind;
    using Part = DevelopmentSidebarRow::Part;

    struct Style
    {
        int listInsetX = 0;
        int rowPaddingX = 0;
        int slot = 0; // the expand control and the actions button, square
        int glyph = 0;
        int gapAfter = 0;
        int radius = 0;
        int newChatHeight = 0;
        int projectHeight = 0;
        int chatHeight = 0;
        int showMoreHeight = 0;
        VantleTextStyle newChatStyle;
        VantleTextStyle projectStyle;
        VantleTextStyle chatStyle;
        VantleTextStyle showMoreStyle;
        VantleTextStyle noteStyle;
        QColor glyphColor;
        QColor mutedGlyphColor;
        QColor indicatorColor;
        QColor highlightFill;
        QColor onHighlightFill;
        QColor hoverFill;
        QColor focusRing;

        static Style standard(const VantleAppTheme &theme, bool compact);
        // The row without the gap below it; the note's line follows the text scale.
        int heightOf(Kind kind, qreal textScale) const;
    };

    DevelopmentSidebarDelegate(bool compact, QObject *parent = nullptr);

    bool isCompact() const { return m_compact; }
    // The part under the pointer, painted with a hover layer of its own.
    void setHovered(int row, Part part);

    void paint(QPainter *painter,
               const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // Where a part of a row of kind sits inside rect (the row's whole rectangle, gap included);
    // empty when the row has no such part.
    static QRect
    partRect(const Style &style, const DevelopmentSidebarRow &row, const QRect &rect, Part part);
    static Part partAt(const Style &style,
                       const DevelopmentSidebarRow &row,
                       const QRect &rect,
                       const QPoint &point);

private:
    Style styleFor(const QWidget *widget) const;

    bool m_compact = false;
    int m_hoveredRow = -1;
    Part m_hoveredPart = Part::row;
};
