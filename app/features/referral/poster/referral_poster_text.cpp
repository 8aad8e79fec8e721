#include "features/referral/poster/referral_poster_text.h"

#include "features/referral/poster/referral_poster_text_style.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QTextLayout>
#include <QTransform>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace ReferralPosterText {

namespace {

const QString kEllipsis = u"\u2026"_s;
constexpr double kFitTolerance = 0.5;
// The design's families are asked for by name, and the face that stands in for a missing one
// may set a text wider than the design's own did (DejaVu Sans for a narrower system face). A
// text that this much smaller would still fit is set smaller rather than cut.
constexpr double kSmallestFit = 0.8;
constexpr double kFitStep = 0.01;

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

namespace {

// A paragraph-by-paragraph wrap of text to width: the kept lines, whether text was cut, and
// for the ellipsis the paragraph of the last kept line from that line's start.
struct Wrapped
{
    QStringList texts;
    bool cut = false;
    QString lastRemainder;
    bool lastEndsParagraph = false;
};

Wrapped wrap(const QString &text, const QFont &font, double width, int maxLines)
{
    QTextOption wrapping;
    wrapping.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    wrapping.setTextDirection(Qt::LeftToRight);
    Wrapped result;
    const QStringList paragraphs = text.split(u'\n');
    for (qsizetype p = 0; p < paragraphs.size() && !result.cut; ++p) {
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
            if (result.texts.size() == maxLines) {
                result.cut = true;
                break;
            }
            result.texts.append(paragraph.mid(spans[i].first, spans[i].second));
            result.lastRemainder = paragraph.mid(spans[i].first);
            result.lastEndsParagraph = i == spans.size() - 1;
        }
        if (!result.cut && result.texts.size() == maxLines && p + 1 < paragraphs.size())
            result.cut = true;
    }
    return result;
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

    double scale = 1.0;
    Wrapped wrapped = wrap(text, font, width, maxLines);
    if (wrapped.cut && !wrap(text, font, width / kSmallestFit, maxLines).cut) {
        // The largest size that still fits, in steps of a hundredth.
        for (scale = 1.0 - kFitStep; scale > kSmallestFit; scale -= kFitStep) {
            wrapped = wrap(text, font, width / scale, maxLines);
            if (!wrapped.cut)
                break;
        }
        if (wrapped.cut) {
            scale = kSmallestFit;
            wrapped = wrap(text, font, width / scale, maxLines);
        }
    }
    QStringList &texts = wrapped.texts;
    if (wrapped.cut && !texts.isEmpty()) {
        // The rest of the paragraph runs on into the ellipsis; a line that ends its paragraph
        // before a cut line feed gets the ellipsis after it.
        const QString candidate = wrapped.lastEndsParagraph
                                      ? withoutTrailingSpace(wrapped.lastRemainder) + kEllipsis
                                      : wrapped.lastRemainder;
        QString last = elided(candidate, font, width);
        if (!last.endsWith(kEllipsis))
            last = elided(withoutTrailingSpace(last) + kEllipsis, font, width);
        texts.last() = last;
    }

    QList<Line> lines;
    for (qsizetype i = 0; i < texts.size(); ++i) {
        Line line;
        line.text = withoutTrailingSpace(texts[i]);
        line.scale = scale;
        line.width = naturalWidth(line.text, font) * scale;
        line.topLeft =
            QPointF(alignedLeft(box, line.width, align), box.top() + i * style.lineHeight);
        lines.append(line);
    }
    return lines;
}

void paintBlock(QPainter &painter, const ReferralPosterTextStyle &style, const QList<Line> &lines)
{
    const QFont font = deviceFont(style);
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
        const double leading =
            (style.lineHeight - (line.ascent() + line.descent()) * entry.scale) / 2;
        const QTransform placed =
            QTransform::fromScale(entry.scale, entry.scale) *
            QTransform::fromTranslate(entry.topLeft.x(), entry.topLeft.y() + leading);
        // A gradient fill stays where the element put it, however the line is set.
        QBrush fill = style.fill;
        fill.setTransform(placed.inverted());
        painter.save();
        painter.setTransform(placed, true);
        painter.setPen(QPen(fill, 0));
        layout.draw(&painter, QPointF(0, 0));
        painter.restore();
    }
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
    if (line.width > width + kFitTolerance && line.width * kSmallestFit <= width) {
        line.scale = width / line.width;
        line.width = width;
    } else if (line.width > width + kFitTolerance) {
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
