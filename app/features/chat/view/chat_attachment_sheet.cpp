/*
 * Builds a column of action tiles and, when categories are given, a grid of buttons below them. A
 * click goes through closeWith(), which pops the navigator with a string saying what was chosen,
 * so the sheet itself starts nothing. The category buttons are collected in m_categoryButtons, and
 * layoutGrid() places them once during construction and again on each resize.
 */
#include "features/chat/view/chat_attachment_sheet.h"

#include "features/chat/chat_texts.h"
#include "features/chat/view/chat_glyphs.h"

#include "core/theme/theme_scope.h"
#include "core/theme/vantle_tokens.h"
#include "platform/navigation/app_navigator.h"

#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace VantleToken;
using Glyph = ChatGlyphs::Glyph;

namespace {

constexpr int kTileIcon = 18;
constexpr int kCategoryIcon = 17;
constexpr int kCategoryHeight = 40;

// The value travels as the result of the popped entry. If no navigator is found for the content,
// the click has no effect.
void closeWith(QWidget *content, const QString &value)
{
    if (AppNavigator *navigator = AppNavigator::of(content))
        navigator->pop(QVariant(value));
}

// A rounded, outlined row: the icon in a small bordered square, the bold title over the
// dimmer subtitle, and a chevron; drawn at half opacity and disabled without an action.
QPushButton *actionTile(Glyph glyph,
                        const QString &title,
                        const QString &subtitle,
                        bool enabled,
                        const QWidget *context)
{
    const VantleAppTheme &theme = ThemeScope::of(context);
    auto *tile = new QPushButton;
    tile->setAccessibleName(title);
    tile->setAccessibleDescription(subtitle);
    tile->setEnabled(enabled);
    tile->setCursor(enabled ? Qt::PointingHandCursor : Qt::ArrowCursor);
    auto *row = new QHBoxLayout(tile);
    row->setContentsMargins(kPaddingM, kPaddingS, kPaddingM, kPaddingS);
    row->setSpacing(kPaddingM);
    auto *icon = new QLabel;
    icon->setFixedSize(32, 32);
    icon->setAlignment(Qt::AlignCenter);
    icon->setPixmap(
        ChatGlyphs::icon(
            glyph, kTileIcon, theme.scheme.onSurface, theme.colors.textDisabled, context)
            .pixmap(kTileIcon, kTileIcon));
    icon->setStyleSheet(u"QLabel { border: 1px solid %1; border-radius: 8px; }"_s.arg(
        theme.scheme.outlineVariant.name()));
    row->addWidget(icon);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *heading = new QLabel(title);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    auto *detail = new QLabel(subtitle);
    detail->setProperty("tone", u"muted"_s);
    texts->addWidget(heading);
    texts->addWidget(detail);
    // Adding the nested layout also makes its labels children of the tile, and the stretch of 1
    // pushes the chevron to the far end.
    row->addLayout(texts, 1);
    auto *chevron = new QLabel;
    chevron->setPixmap(ChatGlyphs::themedIcon(Glyph::chevronRight, 16, context).pixmap(16, 16));
    row->addWidget(chevron);
    // Lets presses and hovering over the labels reach the button, so the row reacts as a whole. It
    // has to run after the labels are in the layout, since they become children of the tile only
    // then.
    for (QWidget *child : tile->findChildren<QWidget *>())
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
    // A push button takes its size hint from its own text and icon and not from a layout inside
    // it, so without this the tile would be too low for its two lines of text.
    tile->setMinimumHeight(row->sizeHint().height());
    tile->setStyleSheet(
        u"QPushButton { border: 1px solid %1; border-radius: 12px; background: transparent; "
        "text-align: left; } QPushButton:hover { background: %2; } "
        "QPushButton:focus { border-color: %3; }"_s.arg(theme.scheme.outlineVariant.name(),
                                                        theme.scheme.surfaceContainerLow.name(),
                                                        theme.scheme.primary.name()));
    if (!enabled) {
        // The effect covers the tile together with its child labels, and the tile owns it.
        auto *fade = new QGraphicsOpacityEffect(tile);
        fade->setOpacity(0.5);
        tile->setGraphicsEffect(fade);
    }
    return tile;
}

} // namespace

// The sheet starts without a parent, so whoever creates it has to place or own it. The context
// supplies texts, theme and glyphs during construction and is not stored.
ChatAttachmentSheet::ChatAttachmentSheet(bool attachmentsEnabled,
                                         QList<ChatPromptCategory> categories,
                                         const QWidget *context)
    : QWidget(nullptr)
{
    setObjectName(u"chat-page-attachment-sheet"_s);
    const ChatTexts texts = ChatTexts::of(context);
    const VantleAppTheme &theme = ThemeScope::of(context);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(kPaddingL, kPaddingL, kPaddingL, 0);
    column->setSpacing(kPaddingS);
    auto *heading = new QLabel(texts.addContent());
    heading->setProperty("role", u"title"_s);
    column->addWidget(heading);
    const QString blocked = texts.agentAttachmentsUnsupported();
    // One row of the table below: value is what the sheet closes with, key is the object name of
    // the button.
    struct Tile
    {
        Glyph glyph;
        QString title;
        QString subtitle;
        bool enabled;
        QString value;
        QString key;
    };
    // The table's order is the order on screen. The image and file tiles follow
    // attachmentsEnabled, and when it is false their subtitle gives the reason instead of the
    // usual detail.
    const Tile tiles[] = {
        {Glyph::voice,
         texts.voiceConversationTitle(),
         texts.voiceConversationDetail(),
         true,
         u"voice"_s,
         u"chat-page-voice-conversation"_s},
        {Glyph::camera,
         texts.scanObjectTitle(),
         texts.scanObjectDetail(),
         true,
         u"scan"_s,
         u"chat-page-scan-object"_s},
        {Glyph::image,
         texts.imageLabel(),
         attachmentsEnabled ? texts.attachImageDetail() : blocked,
         attachmentsEnabled,
         u"image"_s,
         u"chat-page-attach-image"_s},
        {Glyph::document,
         texts.attachFileTitle(),
         attachmentsEnabled ? texts.attachFileDetail() : blocked,
         attachmentsEnabled,
         u"file"_s,
         u"chat-page-attach-file"_s},
    };
    for (const Tile &tile : tiles) {
        QPushButton *button =
            actionTile(tile.glyph, tile.title, tile.subtitle, tile.enabled, context);
        button->setObjectName(tile.key);
        // Copied because the lambda runs long after the local table is gone.
        const QString value = tile.value;
        connect(button, &QPushButton::clicked, this, [this, value] { closeWith(this, value); });
        column->addWidget(button);
    }
    // Without categories m_grid stays null, which turns layoutGrid() into a no-op.
    if (!categories.isEmpty()) {
        auto *title = new QLabel(texts.promptSamplesTitle());
        QFont bold = title->font();
        bold.setBold(true);
        title->setFont(bold);
        title->setContentsMargins(0, kPaddingS, 0, 0);
        column->addWidget(title);
        m_grid = new QWidget;
        m_grid->setObjectName(u"chat-page-prompt-categories"_s);
        m_grid->setAccessibleName(texts.promptSamplesTitle());
        auto *grid = new QGridLayout(m_grid);
        grid->setContentsMargins(0, 0, 0, 0);
        grid->setSpacing(kPaddingS);
        for (const ChatPromptCategory &category : categories) {
            auto *button = new QPushButton(category.title);
            button->setObjectName(ChatPromptCategory::buttonKey(category.id));
            button->setMinimumHeight(kCategoryHeight);
            button->setIcon(ChatGlyphs::icon(category.icon,
                                             kCategoryIcon,
                                             theme.scheme.onSurface,
                                             theme.colors.textDisabled,
                                             context));
            button->setIconSize(QSize(kCategoryIcon, kCategoryIcon));
            button->setProperty("variant", u"outlined"_s);
            // The click handler needs its own copy, as categories ends with the constructor. An id
            // of "travel" would close the sheet with "prompt:travel".
            const QString id = category.id;
            connect(button, &QPushButton::clicked, this, [this, id] {
                closeWith(this, u"prompt:"_s + id);
            });
            m_categoryButtons.append(button);
        }
        column->addWidget(m_grid);
        // Until this call the buttons are merely listed, without a parent or a cell. The width is
        // not final yet, so resizeEvent() corrects the arrangement later.
        layoutGrid();
    }
    // Takes up spare height so that the tiles and the grid stay together at the top.
    column->addStretch(1);
}

void ChatAttachmentSheet::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutGrid();
}

void ChatAttachmentSheet::layoutGrid()
{
    if (!m_grid)
        return;
    // The cast holds because the constructor gives m_grid a QGridLayout.
    auto *grid = static_cast<QGridLayout *>(m_grid->layout());
    // Narrower than 560: two buttons a row, their content at the start; else one row.
    const bool narrow = width() < kNarrowGrid;
    for (int index = 0; index < m_categoryButtons.size(); ++index) {
        QPushButton *button = m_categoryButtons.at(index);
        // Taken out first so that the button occupies one cell and leaves no entry at its former
        // place.
        grid->removeWidget(button);
        // With index 3, a narrow sheet puts the button in row 1, column 1, and a wide one in row
        // 0, column 3. A width of exactly 560 counts as wide.
        grid->addWidget(button, narrow ? index / 2 : 0, narrow ? index % 2 : index);
        // The empty string removes the left alignment that an earlier narrow pass may have set.
        button->setStyleSheet(narrow ? u"QPushButton { text-align: left; }"_s : QString());
    }
}
