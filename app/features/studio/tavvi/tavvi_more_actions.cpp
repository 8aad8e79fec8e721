/*
 * Builds a sheet of buttons whose only effect is to close it with a result. Each handler calls
 * closeWith(), which pops the navigator with the action's name, so carrying out the action is left
 * to whoever receives that result. The options are read once during construction, so a change to
 * them needs a new sheet.
 */
#include "features/studio/tavvi/tavvi_more_actions.h"

#include "features/studio/tavvi/tavvi_strings.h"

#include "core/strings/app_strings.h"
#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "core/theme/vantle_app_theme.h"
#include "platform/controls/lucide_glyphs.h"
#include "platform/navigation/app_navigator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// An empty action pops an invalid QVariant, which the receiver can tell from any action name.
// Without a navigator around the content, nothing happens.
void closeWith(QWidget *content, const QString &action)
{
    if (AppNavigator *navigator = AppNavigator::of(content))
        navigator->pop(action.isEmpty() ? QVariant() : QVariant(action));
}

// A list entry of the sheet: a title over a line, pressed as one button.
QPushButton *entry(QWidget *parent, const QString &key, const QString &title, const QString &line)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(key);
    button->setProperty("variant", u"text"_s);
    const QString shown = line.isEmpty() ? title : title + u'\n' + line;
    // A button takes a single & as the mark of a shortcut key, so "Q&A" is set as "Q&&A" to show
    // as written. The replacement works on a copy, as shown is const.
    button->setText(QString(shown).replace(u'&', u"&&"_s));
    // The accessible name is the title alone, without the second line or the doubled &.
    button->setAccessibleName(title);
    button->setStyleSheet(u"text-align: left; padding: 8px 12px;"_s);
    return button;
}

} // namespace

TavviMoreActions::TavviMoreActions(const Options &options, QWidget *parent) : QWidget(parent)
{
    setObjectName(u"tavvi-more-actions-sheet"_s);
    // Texts and theme are looked up from the parent and applied once; an open sheet does not
    // follow later changes.
    const TavviStrings texts = TavviStrings::of(parent);
    const VantleAppTheme &theme = ThemeScope::of(parent);

    auto *title = new QLabel(texts.actionMore(), this);
    title->setTextFormat(Qt::PlainText);
    title->setFont(theme.textTheme.titleLarge.font());
    auto *close = new QToolButton(this);
    close->setObjectName(u"tavvi-more-actions-close"_s);
    close->setAutoRaise(true);
    close->setToolTip(strings(parent).closeLabel());
    close->setAccessibleName(close->toolTip());
    close->setIcon(
        LucideGlyphs::icon(LucideGlyphs::kClear, 18, theme.scheme.onSurface, devicePixelRatioF()));
    connect(close, &QToolButton::clicked, this, [this] { closeWith(this, {}); });
    auto *titleRow = new QHBoxLayout;
    titleRow->addWidget(title, 1);
    titleRow->addWidget(close);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 16, 20, 16);
    column->setSpacing(8);
    column->addLayout(titleRow);
    m_versionSlot = new QWidget(this);
    m_versionSlot->setObjectName(u"tavvi-version-picker-slot"_s);
    // The slot starts empty; a layout without margins lets a picker added to it line up with the
    // rows below.
    auto *slot = new QVBoxLayout(m_versionSlot);
    slot->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_versionSlot);

    // A workflow that is not shown gets no button at all, whereas the enabled flags only grey out
    // a button that is there.
    if (options.workflowShown) {
        auto *workflow = new QPushButton(texts.moreStepByStep(), this);
        workflow->setObjectName(u"tavvi-workflow"_s);
        workflow->setEnabled(options.workflowEnabled);
        connect(workflow, &QPushButton::clicked, this, [this] { closeWith(this, u"workflow"_s); });
        column->addWidget(workflow);
        column->addSpacing(4);
    }
    QPushButton *settings = entry(this,
                                  u"tavvi-creation-settings"_s,
                                  texts.deckCreationSettings(),
                                  texts.moreCreationSettingsLine());
    connect(settings, &QPushButton::clicked, this, [this] { closeWith(this, u"settings"_s); });
    column->addWidget(settings);
    QPushButton *delivery =
        entry(this, u"tavvi-open-delivery"_s, texts.moreDelivery(), texts.moreDeliveryLine());
    delivery->setEnabled(options.deliveryEnabled);
    connect(delivery, &QPushButton::clicked, this, [this] { closeWith(this, u"delivery"_s); });
    column->addWidget(delivery);
    if (options.next) {
        // The empty line makes entry() show the title alone, without a line break.
        QPushButton *next = entry(this, u"tavvi-continue"_s, texts.moreNext(*options.next), {});
        next->setEnabled(options.nextEnabled);
        connect(next, &QPushButton::clicked, this, [this] { closeWith(this, u"next"_s); });
        column->addWidget(next);
    }
    // Takes up spare height, so the entries stay together at the top of a tall sheet.
    column->addStretch(1);
    setMinimumWidth(360);
}
