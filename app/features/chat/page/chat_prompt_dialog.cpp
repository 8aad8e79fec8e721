/*
 * Builds a fixed-width prompt with a wrapping title and text above two buttons, and reports the
 * choice by popping the navigator with an index. The widget neither hides nor deletes itself here;
 * a click acts only through the navigator.
 */
#include "features/chat/page/chat_prompt_dialog.h"

#include "core/theme/vantle_tokens.h"
#include "platform/navigation/app_navigator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace VantleToken;

namespace {
constexpr int kWidth = 360;
} // namespace

ChatPromptDialog::ChatPromptDialog(QString name,
                                   QString title,
                                   QString text,
                                   QString firstAction,
                                   QString secondAction,
                                   QWidget *parent)
    : QWidget(parent)
{
    setObjectName(name);
    setFixedWidth(kWidth);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(kPaddingXl, kPaddingXl, kPaddingXl, kPaddingL);
    column->setSpacing(kPaddingM);
    m_title = new QLabel(title);
    // Child names derive from the dialog's own, so "leave" yields "leave-title", "leave-text",
    // "leave-first" and "leave-second"; changing a suffix breaks lookups by object name.
    m_title->setObjectName(name + u"-title"_s);
    m_title->setWordWrap(true);
    m_title->setProperty("role", u"title"_s);
    m_text = new QLabel(text);
    m_text->setObjectName(name + u"-text"_s);
    m_text->setWordWrap(true);
    column->addWidget(m_title);
    column->addWidget(m_text);
    auto *actions = new QHBoxLayout;
    actions->setSpacing(kPaddingS);
    // The leading stretch takes the spare width, pushing both buttons to the trailing edge.
    actions->addStretch();
    m_first = new QPushButton(firstAction);
    m_first->setObjectName(name + u"-first"_s);
    m_first->setProperty("variant", u"text"_s);
    m_second = new QPushButton(secondAction);
    m_second->setObjectName(name + u"-second"_s);
    for (QPushButton *button : {m_first, m_second}) {
        button->setMinimumHeight(kControlHeight);
        actions->addWidget(button);
    }
    // Nesting this row in the column gives the so far parentless buttons this widget as parent,
    // which then owns them.
    column->addLayout(actions);
    // Looked up at click time; with no navigator found, the click does nothing. The result is 0
    // here and 1 for the second button.
    connect(m_first, &QPushButton::clicked, this, [this] {
        if (AppNavigator *navigator = AppNavigator::of(this))
            navigator->pop(QVariant(0));
    });
    connect(m_second, &QPushButton::clicked, this, [this] {
        if (AppNavigator *navigator = AppNavigator::of(this))
            navigator->pop(QVariant(1));
    });
}
