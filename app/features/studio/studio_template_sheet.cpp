/*
 * Offers the canvas templates as a modal sheet and returns the one picked. choose() shows the
 * sheet and waits; a click on a row pops the navigator with the template as an int, and choose()
 * turns that back into the enum. The close button pops without a value, which reaches the caller
 * as an empty optional.
 */
#include "features/studio/studio_template_sheet.h"

#include "features/studio/studio_creation_labels.h"
#include "features/studio/studio_glyphs.h"
#include "features/studio/texts/studio_texts.h"

#include "core/strings/app_strings.h"
#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "platform/desktop/app_dialogs.h"
#include "platform/navigation/app_navigator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Blank leaves the switch and gets the canvas glyph, as would a value outside the enum. Having no
// default case lets a compiler that checks switches report a template added later.
char32_t templateGlyph(StudioCanvasTemplate canvasTemplate)
{
    switch (canvasTemplate) {
    case StudioCanvasTemplate::videoRecreation:
        return LucideGlyphs::kVideo;
    case StudioCanvasTemplate::storyProject:
        return StudioGlyphs::kStory;
    case StudioCanvasTemplate::blank:
        break;
    }
    return StudioGlyphs::kCanvas;
}

} // namespace

// Strings and theme are looked up through the context widget, because choose() creates the sheet
// without giving it a parent to find them from.
StudioTemplateSheet::StudioTemplateSheet(QWidget *context, QWidget *parent) : QWidget(parent)
{
    setObjectName(u"studio-template-sheet"_s);
    const AppStrings &table = strings(context);
    const VantleAppTheme &theme = ThemeScope::of(context);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 16, 12, 16);
    column->setSpacing(8);
    auto *header = new QHBoxLayout;
    auto *title = new QLabel(StudioTexts(table).templateSheetTitle(), this);
    title->setFont(theme.textTheme.titleLarge.font());
    auto *close = new QToolButton(this);
    close->setObjectName(u"studio-template-close"_s);
    close->setAutoRaise(true);
    close->setIcon(LucideGlyphs::icon(LucideGlyphs::kClear, 20, theme.scheme.onSurfaceVariant));
    close->setToolTip(table.closeLabel());
    close->setAccessibleName(table.closeLabel());
    // The navigator is looked up at the click, when the sheet is on display, and not while it is
    // being built.
    connect(close, &QToolButton::clicked, this, [this] {
        if (AppNavigator *navigator = AppNavigator::of(this))
            navigator->pop();
    });
    header->addWidget(title, 1);
    header->addWidget(close);
    column->addLayout(header);
    // This list sets both the order and the choice on offer; a new enum value does not appear
    // until it is added here.
    for (StudioCanvasTemplate canvasTemplate : {StudioCanvasTemplate::blank,
                                                StudioCanvasTemplate::videoRecreation,
                                                StudioCanvasTemplate::storyProject}) {
        const QString name = StudioCreationLabels::canvasTemplateTitle(table, canvasTemplate);
        const QString description =
            StudioCreationLabels::canvasTemplateDescription(table, canvasTemplate);
        auto *row = new QPushButton(this);
        row->setObjectName(rowKey(canvasTemplate));
        row->setProperty("variant", u"outlined"_s);
        // The button has no text of its own, only child labels, so assistive tools need the name
        // and description set explicitly.
        row->setAccessibleName(name);
        row->setAccessibleDescription(description);
        // A push button takes its size hint from its own text and icon, not from a layout placed
        // inside it. Without this minimum the row would be too low for the two lines of text.
        row->setMinimumHeight(64);
        auto *inner = new QHBoxLayout(row);
        inner->setContentsMargins(12, 8, 12, 8);
        inner->setSpacing(12);
        auto *icon = new QLabel(row);
        icon->setPixmap(LucideGlyphs::icon(templateGlyph(canvasTemplate), 24, theme.scheme.primary)
                            .pixmap(24, 24));
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto *nameLabel = new QLabel(name, row);
        nameLabel->setFont(theme.textTheme.titleMedium.font());
        auto *descriptionLabel = new QLabel(description, row);
        descriptionLabel->setWordWrap(true);
        descriptionLabel->setProperty("tone", u"muted"_s);
        texts->addWidget(nameLabel);
        texts->addWidget(descriptionLabel);
        auto *chevron = new QLabel(row);
        chevron->setPixmap(
            LucideGlyphs::icon(LucideGlyphs::kNext, 18, theme.scheme.onSurfaceVariant)
                .pixmap(18, 18));
        // The labels lie on top of the button, so they let mouse events through and the whole row
        // reacts to hovering and clicking.
        for (QLabel *label : {icon, nameLabel, descriptionLabel, chevron})
            label->setAttribute(Qt::WA_TransparentForMouseEvents);
        inner->addWidget(icon);
        inner->addLayout(texts, 1);
        inner->addWidget(chevron);
        connect(row, &QPushButton::clicked, this, [this, canvasTemplate] {
            // The value must be an int, the type that choose() asks showAppModal() for.
            if (AppNavigator *navigator = AppNavigator::of(this))
                navigator->pop(QVariant::fromValue(int(canvasTemplate)));
        });
        column->addWidget(row);
    }
    setMinimumWidth(420);
}

QString StudioTemplateSheet::rowKey(StudioCanvasTemplate canvasTemplate)
{
    return u"studio-template-"_s + studioCanvasTemplateApiValue(canvasTemplate);
}

QCoro::Task<std::optional<StudioCanvasTemplate>> StudioTemplateSheet::choose(QWidget *context)
{
    auto *sheet = new StudioTemplateSheet(context);
    QCoro::Task<std::optional<int>> shown = showAppModal<int>(context, sheet, {});
    const std::optional<int> chosen = co_await std::move(shown);
    if (!chosen)
        co_return std::nullopt;
    // The cast is unchecked and relies on the rows popping only values made from the enum.
    co_return StudioCanvasTemplate(*chosen);
}
