#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QPointF>
#include <QString>
#include <QTextLayout>

#include <memory>
#include <optional>

class QPainter;

// The look of one text of the share card: colour, weight, pixel size and line height as a
// factor of the size.
struct ShareTextStyle
{
    QColor color;
    int weight = 400;
    qreal size = 14;
    qreal lineHeight = 1.0;

    QFont font() const;
};

// A text laid out once for the card: wrapped at a width (none: one line per paragraph), cut
// after a number of lines with "...", every line size × lineHeight high with the glyphs
// centred in it. Its width is the wrap width when it wraps, else the widest line.
class ShareTextBlock
{
public:
    ShareTextBlock(const QString &text,
                   const ShareTextStyle &style,
                   std::optional<qreal> maxWidth = std::nullopt,
                   std::optional<int> maxLines = std::nullopt,
                   Qt::Alignment alignment = Qt::AlignLeft);
    ~ShareTextBlock();
    ShareTextBlock(ShareTextBlock &&) noexcept;
    ShareTextBlock &operator=(ShareTextBlock &&) noexcept;

    qreal width() const { return m_width; }
    qreal height() const { return m_lineHeight * qreal(m_lines.size()); }
    int lineCount() const { return int(m_lines.size()); }
    // The text of each line as drawn, the cut one with its "...".
    QStringList lineTexts() const;
    void paint(QPainter &painter, QPointF topLeft) const;

private:
    struct Line
    {
        QString text;
        qreal width = 0;
    };

    ShareTextStyle m_style;
    QFont m_font;
    qreal m_lineHeight = 0;
    qreal m_width = 0;
    Qt::Alignment m_alignment;
    QList<Line> m_lines;
};
