/*
 * Measures and draws the card's texts. The ShareTextBlock constructor does all the work: it splits
 * the text at newlines, wraps each paragraph, cuts surplus lines and stores each line with its
 * width. Height and width are therefore known before anything is painted, and paint draws the
 * stored lines with the same font without wrapping again.
 */
#include "features/chat/share/share_text_block.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

const QString kEllipsis = u"..."_s;

// The lines a paragraph wraps into at width (none: the whole paragraph).
QList<QString> wrap(const QString &paragraph, const QFont &font, std::optional<qreal> width)
{
    // An empty paragraph still yields one empty line, so blank lines keep their height and an
    // empty text is one line high.
    if (!width || paragraph.isEmpty())
        return {paragraph};
    QTextLayout layout(paragraph, font);
    QTextOption option;
    // Breaks between words where it can, and inside a word that is wider than the line, such as a
    // long link.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QList<QString> lines;
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(*width);
        lines.append(paragraph.mid(line.textStart(), line.textLength()));
    }
    layout.endLayout();
    return lines;
}

} // namespace

QFont ShareTextStyle::font() const
{
    QFont font;
    // The card's families, then the CJK face every Debian desktop here has.
    font.setFamilies({u"PingFang SC"_s,
                      u"Microsoft YaHei"_s,
                      u"Helvetica Neue"_s,
                      u"Arial"_s,
                      u"Noto Sans CJK SC"_s,
                      u"Noto Sans"_s});
    // A pixel size must be above zero, so tiny sizes are raised to 1.
    font.setPixelSize(qMax(1, qRound(size)));
    font.setWeight(QFont::Weight(weight));
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0);
    font.setKerning(true);
    return font;
}

ShareTextBlock::ShareTextBlock(const QString &text,
                               const ShareTextStyle &style,
                               std::optional<qreal> maxWidth,
                               std::optional<int> maxLines,
                               Qt::Alignment alignment)
    : m_style(style)
    , m_font(style.font())
    , m_lineHeight(style.size * style.lineHeight)
    , m_alignment(alignment)
{
    const QFontMetricsF metrics(m_font);
    QList<QString> lines;
    for (const QString &paragraph : text.split(u'\n'))
        lines.append(wrap(paragraph, m_font, maxWidth));
    bool cut = false;
    if (maxLines && lines.size() > *maxLines) {
        cut = true;
        lines.resize(*maxLines);
    }
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString line = lines.at(i);
        if (cut && i == lines.size() - 1) {
            // The last kept line ends in "..." and still fits the width.
            QString kept = line.trimmed();
            // Takes one character at a time off the end until the dots fit. Without a width the
            // dots are simply added; in a width too small for them they are all that is left.
            while (!kept.isEmpty() && maxWidth &&
                   metrics.horizontalAdvance(kept + kEllipsis) > *maxWidth)
                kept.chop(1);
            line = kept + kEllipsis;
        }
        // Trailing spaces would count in the width and push right-aligned text off its edge. A
        // line of spaces alone is kept.
        while (line.endsWith(u' ') && !line.trimmed().isEmpty())
            line.chop(1);
        const qreal width = metrics.horizontalAdvance(line);
        m_lines.append({line, width});
        m_width = qMax(m_width, width);
    }
    // Several lines take the full wrap width, so alignment works against it; a single line keeps
    // its own width, which lets callers centre it or fit a box to it.
    if (maxWidth && m_lines.size() > 1)
        m_width = *maxWidth;
    else if (maxWidth)
        m_width = qMin(m_width, *maxWidth);
}

ShareTextBlock::~ShareTextBlock() = default;
ShareTextBlock::ShareTextBlock(ShareTextBlock &&) noexcept = default;
ShareTextBlock &ShareTextBlock::operator=(ShareTextBlock &&) noexcept = default;

QStringList ShareTextBlock::lineTexts() const
{
    QStringList texts;
    for (const Line &line : m_lines)
        texts.append(line.text);
    return texts;
}

void ShareTextBlock::paint(QPainter &painter, QPointF topLeft) const
{
    const QFontMetricsF metrics(m_font);
    painter.save();
    painter.setFont(m_font);
    painter.setPen(m_style.color);
    const qreal glyphs = metrics.ascent() + metrics.descent();
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        const Line &line = m_lines.at(i);
        qreal x = topLeft.x();
        if (m_alignment & Qt::AlignRight)
            x += m_width - line.width;
        else if (m_alignment & Qt::AlignHCenter)
            x += (m_width - line.width) / 2;
        const qreal top = topLeft.y() + m_lineHeight * qreal(i);
        // Splits the spare height evenly above and below the glyphs. With a line height of 42.5,
        // ascent 32 and descent 8, the baseline lies 1.25 + 32 = 33.25 below the line's top.
        const qreal baseline = top + (m_lineHeight - glyphs) / 2 + metrics.ascent();
        painter.drawText(QPointF(x, baseline), line.text);
    }
    painter.restore();
}
