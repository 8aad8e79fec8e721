#include "features/studio/tavvi/tavvi_workspace_page_parts.h"

#include "core/theme/vantle_app_theme.h"
#include "platform/controls/outlined_card.h"

#include <QLabel>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

QLabel *tavviPlainLabel(const QString &key)
{
    auto *label = new QLabel;
    if (!key.isEmpty())
        label->setObjectName(key);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

QString tavviButtonText(QString label)
{
    return label.replace(u'&', u"&&"_s);
}

OutlinedCard *
tavviSectionCard(const QString &key, const QString &title, const VantleAppTheme &theme)
{
    auto *card = new OutlinedCard(key, 16, 8);
    QLabel *heading = tavviPlainLabel();
    heading->setText(title);
    heading->setFont(theme.textTheme.titleSmall.font());
    card->column()->addWidget(heading);
    return card;
}

void tavviAfterChoice(QObject *context, std::function<void()> apply)
{
    QTimer::singleShot(0, context, std::move(apply));
}

void tavviScrollContent(QScrollArea *scroll, QWidget *content)
{
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(content);
    scroll->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
}
