/*
 * Builds a form for one node's title and content and hands the outcome to the navigator when it
 * closes. The node itself is only read; the edit travels back as a map with the keys title,
 * content and delete. Applying and deleting fill the same keys, while the close button pops
 * without a result. The receiver therefore has to tell three endings apart.
 */
#include "features/studio/studio_canvas_node_editor.h"

#include "features/studio/studio_canvas_graph_view.h"
#include "features/studio/texts/studio_texts.h"

#include "core/strings/app_strings.h"
#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "platform/controls/lucide_glyphs.h"
#include "platform/navigation/app_navigator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// Theme and texts are looked up from context, because this widget may not have its place in the
// widget tree yet.
StudioCanvasNodeEditor::StudioCanvasNodeEditor(const StudioCanvasNode &node,
                                               QWidget *context,
                                               QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"studio-canvas-node-editor"_s);
    const StudioTexts texts(strings(context));
    const VantleAppTheme &theme = ThemeScope::of(context);
    const QColor iconColor = theme.scheme.onSurface;

    auto *icon = new QLabel(this);
    icon->setPixmap(
        LucideGlyphs::icon(studioCanvasNodeGlyph(node.type), 22, iconColor).pixmap(22, 22));
    auto *heading = new QLabel(texts.canvasEditNode(), this);
    heading->setFont(theme.textTheme.titleLarge.font());
    auto *close = new QToolButton(this);
    close->setObjectName(u"studio-canvas-node-close"_s);
    close->setAutoRaise(true);
    close->setIcon(LucideGlyphs::icon(LucideGlyphs::kClear, 20, iconColor));
    close->setToolTip(strings(context).closeLabel());
    close->setAccessibleName(strings(context).closeLabel());
    // The navigator is looked up at the click, when the editor is already on display, and nothing
    // happens if none is found.
    connect(close, &QToolButton::clicked, this, [this] {
        if (AppNavigator *navigator = AppNavigator::of(this))
            navigator->pop();
    });
    auto *header = new QHBoxLayout;
    header->setSpacing(10);
    header->addWidget(icon);
    header->addWidget(heading, 1);
    header->addWidget(close);

    auto *titleLabel = new QLabel(texts.canvasNodeTitle(), this);
    m_title = new QLineEdit(node.title(), this);
    m_title->setObjectName(u"studio-canvas-node-title"_s);
    // An existing title longer than the limit is cut here, since the limit also applies to text
    // already set.
    m_title->setMaxLength(kTitleLimit);
    m_title->setAccessibleName(texts.canvasNodeTitle());
    titleLabel->setBuddy(m_title);
    auto *contentLabel = new QLabel(texts.canvasNodeContent(), this);
    m_content = new QPlainTextEdit(node.content(), this);
    m_content->setObjectName(u"studio-canvas-node-content"_s);
    m_content->setAccessibleName(texts.canvasNodeContent());
    // Tab moves on to the next control instead of entering a tab character, so the form stays
    // usable by keyboard.
    m_content->setTabChangesFocus(true);
    contentLabel->setBuddy(m_content);
    // Sizes the field between 5 and 12 lines of its own font plus 16: with a line of 18 that is
    // 106 to 232.
    const int line = QFontMetrics(m_content->font()).lineSpacing();
    m_content->setMinimumHeight(5 * line + 16);
    m_content->setMaximumHeight(12 * line + 16);

    m_delete = new QPushButton(LucideGlyphs::icon(LucideGlyphs::kTrash, 18, theme.scheme.error),
                               texts.canvasDeleteNode(),
                               this);
    m_delete->setObjectName(u"studio-canvas-node-delete"_s);
    m_delete->setProperty("variant", u"text"_s);
    // Both texts are empty here whatever the fields contain, so a receiver must check delete
    // before using them.
    connect(m_delete, &QPushButton::clicked, this, [this] {
        if (AppNavigator *navigator = AppNavigator::of(this))
            navigator->pop(QVariantMap{
                {u"title"_s, QString()}, {u"content"_s, QString()}, {u"delete"_s, true}});
    });
    m_apply = new QPushButton(texts.canvasApply(), this);
    m_apply->setObjectName(u"studio-canvas-node-apply"_s);
    m_apply->setDefault(true);
    connect(m_apply, &QPushButton::clicked, this, [this] { apply(); });
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_delete);
    buttons->addStretch(1);
    buttons->addWidget(m_apply);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 20);
    column->setSpacing(10);
    column->addLayout(header);
    column->addSpacing(6);
    column->addWidget(titleLabel);
    column->addWidget(m_title);
    column->addWidget(contentLabel);
    column->addWidget(m_content, 1);
    column->addSpacing(6);
    column->addLayout(buttons);
    setMinimumWidth(480);
}

// Closes with the edited values. The title loses its outer spaces, so "  Plan " is returned as
// "Plan", while the content is passed on exactly as typed.
void StudioCanvasNodeEditor::apply()
{
    const QString title = m_title->text().trimmed();
    // A title of spaces alone also counts as empty; the editor then stays open with its input
    // intact.
    if (title.isEmpty())
        return;
    if (AppNavigator *navigator = AppNavigator::of(this))
        navigator->pop(QVariantMap{
            {u"title"_s, title}, {u"content"_s, m_content->toPlainText()}, {u"delete"_s, false}});
}
