/*
 * Lists the attachment kinds as flat buttons in a scroll area and reports the one picked. A click,
 * or Enter caught by eventFilter(), ends in choose(), which closes the popover before it emits
 * chosen. Up and Down go to moveFocus(), which walks m_rows in the order of the entries given to
 * the constructor.
 */
#include "features/dev_agent/view/development_attach_menu.h"

#include "core/theme/theme_scope.h"
#include "platform/navigation/app_navigator.h"

#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

DevelopmentAttachMenu::DevelopmentAttachMenu(const QList<Entry> &entries, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"ai-development-attach-menu"_s);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Keeps the scroll area itself out of the focus chain, so that focus lands on the rows.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    outer->addWidget(m_scroll);

    auto *list = new QWidget(m_scroll);
    list->setAutoFillBackground(false);
    auto *column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const VantleColorScheme &scheme = ThemeScope::of(parent).scheme;
    for (const Entry &entry : entries) {
        auto *row = new QPushButton(entry.icon, entry.label, list);
        row->setObjectName(u"ai-development-attach-"_s + developmentAttachmentKindName(entry.kind));
        row->setFlat(true);
        row->setMinimumHeight(kItemHeight);
        row->setIconSize(QSize(kIconSize, kIconSize));
        row->setAccessibleName(entry.label);
        // The two-string arg() fills %1 and %2 in one pass, which leaves %3 for the row height.
        row->setStyleSheet(
            u"QPushButton { text-align: left; padding: 0 16px 0 12px; border: none; "
            "min-height: %3px; font-weight: normal; color: %1; background: transparent; }"
            "QPushButton:hover, QPushButton:focus { background: %2; }"_s
                .arg(scheme.onSurface.name(QColor::HexArgb),
                     scheme.surfaceContainerHighest.name(QColor::HexArgb))
                .arg(kItemHeight));
        // The filter sees a row's keys before the button does, so arrows and Enter can be given
        // their own meaning here.
        row->installEventFilter(this);
        const DevelopmentAttachmentKind kind = entry.kind;
        connect(row, &QPushButton::clicked, this, [this, kind]() { choose(kind); });
        column->addWidget(row);
        m_rows.append(row);
    }
    m_scroll->setWidget(list);
    m_scroll->viewport()->setAutoFillBackground(false);
    list->setStyleSheet(u"background: transparent;"_s);
}

QSize DevelopmentAttachMenu::outerLimits(const QSize &windowSize)
{
    // A window of 1000 x 500 gives 184 x 275, one of 1000 x 800 gives 184 x 320, as 440 exceeds
    // the cap.
    return {std::min(kWidth, windowSize.width()),
            std::min(int(windowSize.height() * 0.55), kMaxHeight)};
}

void DevelopmentAttachMenu::choose(DevelopmentAttachmentKind kind)
{
    // Popping the route may destroy this menu, so the signal is sent only if it still exists.
    QPointer<DevelopmentAttachMenu> self(this);
    if (AppNavigator *navigator = AppNavigator::of(this); navigator && navigator->isCurrent(this))
        navigator->pop();
    // Closed first, so a picker opened for the choice sits above the page, not the menu.
    if (self)
        Q_EMIT chosen(kind);
}

void DevelopmentAttachMenu::moveFocus(int step)
{
    if (m_rows.isEmpty())
        return;
    const auto focused = std::find(m_rows.begin(), m_rows.end(), focusWidget());
    const int count = int(m_rows.size());
    // With no row focused, Down starts from -1 and lands on row 0, while Up starts from 0 and
    // lands on the last row.
    const int from = focused == m_rows.end() ? (step > 0 ? -1 : 0) : int(focused - m_rows.begin());
    // The remainder of a negative number is negative in C++, hence the added count: with three
    // rows, Up from row 0 gives (-1 + 3) % 3 = 2.
    QPushButton *next = m_rows.at(((from + step) % count + count) % count);
    next->setFocus(Qt::TabFocusReason);
    m_scroll->ensureWidgetVisible(next, 0, 0);
}

bool DevelopmentAttachMenu::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        auto *row = qobject_cast<QPushButton *>(watched);
        if (row && key->modifiers() == Qt::NoModifier) {
            switch (key->key()) {
            case Qt::Key_Down:
                moveFocus(1);
                return true;
            case Qt::Key_Up:
                moveFocus(-1);
                return true;
            case Qt::Key_Return:
            case Qt::Key_Enter:
                row->click();
                return true;
            default:
                break;
            }
        } else if (row && key->key() == Qt::Key_Enter && key->modifiers() == Qt::KeypadModifier) {
            // Enter on the keypad carries KeypadModifier, so the test for no modifiers above does
            // not match it.
            row->click();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
