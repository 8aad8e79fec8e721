/*
 * Draws the modal select field in five closed forms on the left and, on the right, a searchable
 * one with its menu open. All six share the same options and label and are made by addField, after
 * which the page builder changes what sets each one apart. The fields sit on a page pushed onto a
 * navigator inside a popover scope, and the menu is opened by a timer that fires once the finished
 * tree is running.
 */
#include "gallery_registry.h"

#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "core/theme/vantle_tokens.h"
#include "platform/desktop/desktop_popover_scope.h"
#include "platform/desktop/modal_select_field.h"
#include "platform/navigation/app_navigator.h"

#include <QGridLayout>
#include <QTimer>

using namespace Qt::StringLiterals;
using namespace VantleToken;

namespace {

enum class Sort { name, size, modified, kind };

// The options differ on purpose: Size carries a second line of text, and Kind is switched off by
// its last argument.
QList<ModalSelectOption> sortOptions(bool chinese)
{
    // Takes both texts and returns the one for the current language, so each option holds a single
    // language and the list must be built anew for each variant.
    auto pick = [chinese](const char16_t *english, const char16_t *chineseText) {
        return chinese ? QString::fromUtf16(chineseText) : QString::fromUtf16(english);
    };
    return {
        ModalSelectOption::of(Sort::name, pick(u"Name", u"名称")),
        ModalSelectOption::of(
            Sort::size, pick(u"Size", u"大小"), pick(u"Largest first", u"从大到小")),
        ModalSelectOption::of(Sort::modified, pick(u"Last modified", u"修改时间")),
        ModalSelectOption::of(
            Sort::kind, pick(u"Kind (unavailable)", u"类型（不可用）"), {}, false),
    };
}

// Puts the field into the grid, which also gives it a parent, and returns it without a value so
// that the caller can set one.
ModalSelectField *addField(QGridLayout *grid,
                           int row,
                           int column,
                           const QString &label,
                           const QList<ModalSelectOption> &options)
{
    auto *field = new ModalSelectField;
    field->setLabel(label);
    field->setOptions(options);
    // The handler writes the choice back into the field itself, so the field needs no state
    // outside it.
    field->setOnChangedAs<Sort>(
        [field](const Sort &value) { field->setValue(QVariant::fromValue(value)); });
    grid->addWidget(field, row, column, Qt::AlignTop);
    return field;
}

// Closed fields in their states on the left; a searchable field with its menu open on the right.
QWidget *buildPage(QWidget *parent)
{
    const bool chinese = strings(parent).isChinese();
    const QString label = chinese ? u"排序方式"_s : u"Sort by"_s;
    const QList<ModalSelectOption> options = sortOptions(chinese);

    auto *scope = new DesktopPopoverScope(parent);
    scope->setFixedSize(760, 460);
    auto *navigator = new AppNavigator;
    scope->setChild(navigator);
    auto *page = new QWidget;
    // Widgets added under a styled scope after it styled its subtree keep the application's
    // palette; the page takes its scope's explicitly so that both themes show their surface.
    page->setPalette(ThemeScope::of(parent).palette());
    page->setAutoFillBackground(true);
    auto *grid = new QGridLayout(page);
    grid->setContentsMargins(kGapSection, kGapSection, kGapSection, kGapSection);
    grid->setHorizontalSpacing(kGapSection);
    grid->setVerticalSpacing(kPaddingL);

    addField(grid, 0, 0, label, options)->setValue(QVariant::fromValue(Sort::size));
    // Left without a value, to show the field before anything is chosen.
    addField(grid, 1, 0, label, options);
    ModalSelectField *dense = addField(grid, 2, 0, label, options);
    dense->setDense(true);
    dense->setValue(QVariant::fromValue(Sort::modified));
    ModalSelectField *disabled = addField(grid, 3, 0, label, options);
    // Replaces the handler installed by addField with an empty one. Apart from its value, this is
    // all that separates the field from the ordinary ones.
    disabled->setOnChanged({});
    disabled->setValue(QVariant::fromValue(Sort::name));
    ModalSelectField *pill = addField(grid, 4, 0, label, options);
    pill->setCompactWidth(284);
    pill->setValue(QVariant::fromValue(Sort::modified));

    ModalSelectField *open = addField(grid, 0, 1, label, options);
    open->setSearchable(true);
    open->setValue(QVariant::fromValue(Sort::size));
    // Row 5 holds nothing and takes the spare height, which keeps the fields in rows 0 to 4 packed
    // at the top.
    grid->setRowStretch(5, 1);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    navigator->push(AppRoute::page(page));

    // Delayed until the event loop runs, by which time the builder has returned and renderPage has
    // shown the tree; its processEvents call then opens the menu before the picture is taken. With
    // the field as context, the call is dropped if the field is destroyed first.
    QTimer::singleShot(0, open, [open] { open->toggleMenu(); });
    return scope;
}

const bool kRegistered = registerGalleryPage(u"select-field"_s, buildPage);

} // namespace
