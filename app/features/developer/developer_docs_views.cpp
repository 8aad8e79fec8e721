#include "features/developer/developer_docs_views.h"

#include "core/strings/app_strings.h"
#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "core/theme/vantle_tokens.h"
#include "platform/controls/circular_progress_indicator.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace VantleToken;

namespace DeveloperDocsViews {

namespace {

constexpr int kErrorTextWidth = 420;

void paintSection(QPainter &painter, const QString &section, const QRectF &box)
{
    const qreal unit = box.width() / 24.0;
    const auto at = [&box, unit](qreal x, qreal y) {
        return QPointF(box.left() + x * unit, box.top() + y * unit);
    };
    if (section == u"#open-external") {
        painter.drawLine(at(13, 11), at(21, 3));
        painter.drawLine(at(15, 3), at(21, 3));
        painter.drawLine(at(21, 3), at(21, 9));
        painter.drawLine(at(18, 14), at(18, 20));
        painter.drawLine(at(18, 20), at(4, 20));
        painter.drawLine(at(4, 20), at(4, 6));
        painter.drawLine(at(4, 6), at(10, 6));
        return;
    }
    if (section == u"api-key") {
        painter.drawEllipse(QRectF(at(3, 8), at(11, 16)));
        painter.drawLine(at(11, 12), at(21, 12));
        painter.drawLine(at(18, 12), at(18, 16));
        painter.drawLine(at(21, 12), at(21, 15));
        return;
    }
    QPainterPath outline;
    outline.moveTo(at(6, 3));
    outline.lineTo(at(15, 3));
    outline.lineTo(at(19, 7));
    outline.lineTo(at(19, 21));
    outline.lineTo(at(6, 21));
    outline.closeSubpath();
    painter.drawPath(outline);
    if (section == u"billing") {
        painter.drawLine(at(9, 10), at(16, 10));
        painter.drawLine(at(9, 14), at(16, 14));
        painter.drawLine(at(9, 18), at(13, 18));
        return;
    }
    painter.drawLine(at(15, 3), at(15, 7));
    painter.drawLine(at(15, 7), at(19, 7));
    painter.drawLine(at(9, 13), at(16, 13));
    painter.drawLine(at(9, 17), at(16, 17));
}

} // namespace

QWidget *progressPane(const QString &name)
{
    auto *pane = new QWidget;
    pane->setObjectName(name);
    auto *layout = new QVBoxLayout(pane);
    layout->addStretch();
    layout->addWidget(new CircularProgressIndicator, 0, Qt::AlignCenter);
    layout->addStretch();
    return pane;
}

QWidget *errorPane(const QString &name, const QString &message, std::function<void()> retry)
{
    auto *pane = new QWidget;
    pane->setObjectName(name);
    auto *layout = new QVBoxLayout(pane);
    layout->setContentsMargins(kPaddingXl, kPaddingXl, kPaddingXl, kPaddingXl);
    layout->setSpacing(kPaddingL);
    layout->addStretch();
    auto *text = new QLabel(message);
    text->setObjectName(name + u"-message"_s);
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    text->setMaximumWidth(kErrorTextWidth);
    layout->addWidget(text, 0, Qt::AlignCenter);
    auto *button = new QPushButton(strings(pane).retryLabel());
    button->setObjectName(name + u"-retry"_s);
    QObject::connect(button, &QPushButton::clicked, pane, [retry = std::move(retry)] {
        if (retry)
            retry();
    });
    layout->addWidget(button, 0, Qt::AlignCenter);
    layout->addStretch();
    return pane;
}

QIcon openExternalIcon(const QWidget *widget, int size)
{
    return sectionIcon(u"#open-external"_s, widget, size);
}

QIcon sectionIcon(const QString &section, const QWidget *widget, int size)
{
    const qreal ratio = widget ? widget->devicePixelRatioF() : 1.0;
    QPixmap pixmap(QSize(size, size) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(ThemeScope::of(widget).scheme.onSurfaceVariant, 2.0 * size / 24.0);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    paintSection(painter, section, QRectF(0, 0, size, size));
    painter.end();
    return QIcon(pixmap);
}

} // namespace DeveloperDocsViews
