#include "features/referral/poster/referral_poster_text.h"

#include "features/referral/poster/referral_poster_text_style.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace ReferralPosterText {

namespace {

const QString kEllipsis = u"\u2026"_s;
constexpr double kFitTolerance = 0.5;

// 72 dots per inch: 2835 dots per metre. One per thread, since painting runs on a worker.
const QPaintDevice *textDevice()
{
    thread_local const QImage device = [] {
        QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
        image.setDotsPerMeterX(2835);
        image.setDotsPerMeterY(2835);
        return image;
    }();
    return &device;
}

QFont deviceFont(const ReferralPosterTextStyle &style)
{
    return QFont(style.font, textDevice());
}

QTextOption noWrap()
{
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setTextDirection(Qt::LeftToRight);
    return option;
}

double naturalWidth(const QString &text, const QFont &font)
{
    QTextLayout layout(text, font, textDevice());
    layout.setTextOption(noWrap());
    layout.beginLayout();
    QTextLine line = layout.createLine();
    double width = 0;
    if (line.isValid()) {
        line.setNumColumns(int(text.size()));
        width = line.naturalTextWidth();
    }
    layout.endLayout();
    return width;
}

double alignedLeft(const QRectF &box, double width, QStringView align)
{
    if (align == u"center")
        return box.left() + (box.width() - width) / 2;
    if (align == u"right")
        return box.right() - width;
    return box.left();
}

QString elided(const QString &text, const QFont &font, double width)
{
    return QFontMetricsF(font, textDevice()).elidedText(text, Qt::ElideRight, width);
}

QString withoutTrailingSpace(QString text)
{
    while (!text.isEmpty() && text.back().isSpace())
        text.chop(1);
    return text;
}

} // namespace

QList<Line> layoutBlock(const QString &text,
                        const ReferralPosterTextStyle &style,
                        const QRectF &box,
                        QStringView align,
                        int maxLines)
{
    maxLines = std::max(1, maxLines);
    const QFont font = deviceFont(style);
    const double width = std::max(1.0, box.width());
    QTextOption wrapping;
    wrapping.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    wrapping.setTextDirection(Qt::LeftToRight);

    QStringList texts;
    bool cut = false;
    // The paragraph of the last kept line from that line's start, for the ellipsis.
    QString lastRemainder;
    bool lastEndsParagraph = false;
    const QStringList paragraphs = text.split(u'\n');
    for (qsizetype p = 0; p < paragraphs.size() && !cut; ++p) {
        const QString &paragraph = paragraphs[p];
        QTextLayout layout(paragraph, font, textDevice());
        layout.setTextOption(wrapping);
        layout.beginLayout();
        QList<std::pair<int, int>> spans;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            spans.append({line.textStart(), line.textLength()});
        }
        layout.endLayout();
        if (spans.isEmpty())
            spans.append({0, 0});
        for (qsizetype i = 0; i < spans.size(); ++i) {
            if (texts.size() == maxLines) {
                cut = true;
                break;
            }
            texts.append(paragraph.mid(spans[i].first, spans[i].second));
            lastRemainder = paragraph.mid(spans[i].first);
            lastEndsParagraph = i == spans.size() - 1;
        }
        if (!cut && texts.size() == maxLines && p + 1 < paragraphs.size())
            cut = true;
    }
    if (cut && !texts.isEmpty()) {
        // The rest of the paragraph runs on into the ellipsis; a line that ends its paragraph
        // before a cut line feed gets the ellipsis after it.
        const QString candidate =
            lastEndsParagraph ? withoutTrailingSpace(lastRemainder) + kEllipsis : lastRemainder;
        QString last = elided(candidate, font, width);
        if (!last.endsWith(kEllipsis))
            last = elided(withoutTrailingSpace(last) + kEllipsis, font, width);
        texts.last() = last;
    }

    QList<Line> lines;
    for (qsizetype i = 0; i < texts.size(); ++i) {
        Line line;
        line.text = withoutTrailingSpace(texts[i]);
        line.width = naturalWidth(line.text, font);
        line.topLeft =
            QPointF(alignedLeft(box, line.width, align), box.top() + i * style.lineHeight);
        lines.append(line);
    }
    return lines;
}

void paintBlock(QPainter &painter, const ReferralPosterTextStyle &style, const QList<Line> &lines)
{
    const QFont font = deviceFont(style);
    painter.save();
    painter.setPen(QPen(style.fill, 0));
    for (const Line &entry : lines) {
        if (entry.text.isEmpty())
            continue;
        QTextLayout layout(entry.text, font, textDevice());
        layout.setTextOption(noWrap());
        layout.beginLayout();
        QTextLine line = layout.createLine();
        layout.endLayout();
        if (!line.isValid())
            continue;
        // The glyphs sit in the middle of the line box, as in a CSS line box.
        const double leading = (style.lineHeight - (line.ascent() + line.descent())) / 2;
        layout.draw(&painter, QPointF(entry.topLeft.x(), entry.topLeft.y() + leading));
    }
    painter.restore();
}

QSizeF singleLineSize(const QString &text, const ReferralPosterTextStyle &style)
{
    return QSizeF(naturalWidth(text, deviceFont(style)), style.lineHeight);
}

Line singleLine(const QString &text,
                const ReferralPosterTextStyle &style,
                const QRectF &rect,
                QStringView align)
{
    const QFont font = deviceFont(style);
    const double width = std::max(1.0, rect.width());
    Line line;
    line.text = text;
    line.width = naturalWidth(text, font);
    // Font metrics measure a little differently from the layout: a line laid out in exactly
    // its own measured width must not lose its last glyph to an ellipsis.
    if (line.width > width + kFitTolerance) {
        line.text = elided(text, font, width);
        line.width = naturalWidth(line.text, font);
    }
    const QRectF box(rect.left(), rect.top(), width, rect.height());
    line.topLeft = QPointF(alignedLeft(box, line.width, align), rect.top());
    return line;
}

void paintSingleLine(QPainter &painter,
                     const QString &text,
                     const ReferralPosterTextStyle &style,
                     const QRectF &rect,
                     QStringView align)
{
    paintBlock(painter, style, {singleLine(text, style, rect, align)});
}

} // namespace ReferralPosterText
