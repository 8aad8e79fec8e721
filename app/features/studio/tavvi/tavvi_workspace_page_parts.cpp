/*
 * Makes the labels, headed cards and section toggles that the page and its cards share, sets up
 * scroll areas and defers work to the event loop. The functions keep no state, and the widgets
 * they return have no parent yet, so the caller must place them in a layout.
 */
#include "features/studio/tavvi/tavvi_workspace_page_parts.h"

#include "core/theme/vantle_app_theme.h"
#include "platform/controls/outlined_card.h"

#include <QLabel>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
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
    // "Cut & join" becomes "Cut && join". The label is a copy, so the caller's text stays as it
    // was.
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
    // If context is destroyed before the timer fires, Qt drops the call, so apply may use context
    // unchecked.
    QTimer::singleShot(0, context, std::move(apply));
}

void tavviScrollContent(QScrollArea *scroll, QWidget *content)
{
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(content);
    // setWidget() turns the fill on.
    scroll->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
}

QToolButton *tavviSectionToggle(const QString &key, const QString &title, bool open)
{
    auto *toggle = new QToolButton;
    toggle->setObjectName(key);
    toggle->setText(tavviButtonText(title));
    toggle->setAccessibleName(title);
    toggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // The arrow is set once from open and does not follow later clicks; it changes when the caller
    // builds the toggle anew.
    toggle->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
    toggle->setCheckable(true);
    toggle->setChecked(open);
    toggle->setAutoRaise(true);
    return toggle;
}
