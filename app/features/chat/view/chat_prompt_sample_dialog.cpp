/*
 * Builds a fixed-width dialog with a title, a hint, a scrolling list of prompt tiles and a Close
 * button. Everything is laid out in the constructor from the category passed in, so later changes
 * of language or theme do not reach an open dialog. Its outcome goes through the navigator: a tile
 * pops the dialog with its prompt as the result, and Close pops it with no value.
 */
#include "features/chat/view/chat_prompt_sample_dialog.h"

#include "features/chat/chat_texts.h"
#include "features/chat/view/chat_page_keys.h"

#include "core/strings/app_strings.h"
#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "core/theme/vantle_tokens.h"
#include "platform/navigation/app_navigator.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace VantleToken;

namespace {
constexpr qreal kHeightShare = 0.55;
constexpr int kTileRadius = 16;
} // namespace

ChatPromptSampleDialog::ChatPromptSampleDialog(const ChatPromptCategory &category,
                                               int windowHeight,
                                               const QWidget *context)
    : QWidget(nullptr)
{
    setObjectName(u"chat-page-prompt-dialog"_s);
    setAccessibleName(category.title);
    // The padding is added on both sides so that the content column itself is kWidth wide.
    setFixedWidth(kWidth + 2 * kPaddingXl);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(kPaddingXl, kPaddingXl, kPaddingXl, kPaddingL);
    column->setSpacing(kPaddingM);
    auto *title = new QLabel(category.title);
    title->setProperty("role", u"title"_s);
    column->addWidget(title);
    // The dialog has no parent while it is being built, so texts and theme are looked up from
    // context and not from this.
    auto *hint = new QLabel(ChatTexts::of(context).promptDialogHint());
    hint->setObjectName(u"chat-page-prompt-dialog-hint"_s);
    hint->setWordWrap(true);
    column->addWidget(hint);
    column->addSpacing(kPaddingXs);
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    // The list follows the viewport's width, so long prompts wrap and no horizontal scroll bar is
    // needed.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A window 600 high gives a list of 330; one of 200 would give 110 and is raised to 160, and
    // one of 1000 would give 550 and is cut to 420.
    scroll->setFixedHeight(qBound(kMinHeight, int(windowHeight * kHeightShare), kMaxHeight));
    auto *list = new QWidget;
    auto *tiles = new QVBoxLayout(list);
    tiles->setContentsMargins(0, 0, 0, 0);
    tiles->setSpacing(kPaddingS);
    const VantleColorScheme &scheme = ThemeScope::of(context).scheme;
    for (int index = 0; index < category.prompts.size(); ++index) {
        const QString prompt = category.prompts.at(index);
        auto *tile = new QPushButton;
        tile->setObjectName(ChatPageKeys::promptOption(category.id, index));
        tile->setAccessibleName(prompt);
        tile->setCursor(Qt::PointingHandCursor);
        auto *text = new QLabel(prompt, tile);
        text->setWordWrap(true);
        // The label covers the inside of the tile; mouse events pass through it to the button.
        text->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto *inner = new QVBoxLayout(tile);
        inner->setContentsMargins(kPaddingL, kPaddingM, kPaddingL, kPaddingM);
        inner->addWidget(text);
        // A push button's size hint comes from its own text, which is empty here, and ignores the
        // inner layout. Without this minimum the tile would be too low for its label.
        tile->setMinimumHeight(text->sizeHint().height() + 2 * kPaddingM);
        tile->setStyleSheet(u"QPushButton { background: %1; border: none; border-radius: %2px; "
                            "text-align: left; } QPushButton:focus { border: 1px solid %3; }"_s
                                .arg(scheme.surfaceContainerLow.name())
                                .arg(kTileRadius)
                                .arg(scheme.primary.name()));
        // The prompt is captured by value because the loop variable is gone by the time of a
        // click.
        connect(tile, &QPushButton::clicked, this, [this, prompt] {
            if (AppNavigator *navigator = AppNavigator::of(this))
                navigator->pop(QVariant(prompt));
        });
        tiles->addWidget(tile);
    }
    // The stretch takes the spare height, so a short list keeps its tiles together at the top.
    tiles->addStretch(1);
    scroll->setWidget(list);
    column->addWidget(scroll);
    auto *close = new QPushButton(strings(context).closeLabel());
    close->setObjectName(u"chat-page-close-prompt-dialog"_s);
    close->setProperty("variant", u"text"_s);
    connect(close, &QPushButton::clicked, this, [this] {
        if (AppNavigator *navigator = AppNavigator::of(this))
            navigator->pop();
    });
    column->addWidget(close, 0, Qt::AlignRight);
}
