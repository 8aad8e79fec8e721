/*
 * Builds the whole history dialog in its constructor: a heading, a scrolling list with a time,
 * text and restore button per entry, and a cancel button. Nothing is refreshed later, so the
 * entries and the lock are those of the moment it was opened. The dialog changes no script itself;
 * it pops the navigator with a result, and the caller does the restoring.
 */
#include "features/studio/tavvi/tavvi_script_history_dialog.h"

#include "features/studio/shared/tavvi/tavvi_read.h"
#include "features/studio/tavvi/tavvi_strings.h"
#include "features/studio/tavvi/tavvi_workspace_page_parts.h"

#include "core/theme/theme_scope.h"
#include "core/theme/vantle_app_theme.h"
#include "platform/navigation/app_navigator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The most a dialog of many versions takes before it scrolls.
constexpr int kMaxListHeight = 480;

// Closes the dialog with value as its result. The navigator is looked up at the click, when the
// dialog has been placed; without one the click does nothing.
void answer(QWidget *dialog, const QVariant &value)
{
    if (AppNavigator *navigator = AppNavigator::of(dialog))
        navigator->pop(value);
}

} // namespace

TavviScriptHistoryDialog::TavviScriptHistoryDialog(const QWidget *context,
                                                   const Json &entries,
                                                   bool readOnly,
                                                   QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"tavvi-script-history"_s);
    setFixedWidth(kWidth);
    const TavviStrings texts = TavviStrings::of(context);
    const VantleAppTheme &theme = ThemeScope::of(context);
    QLabel *heading = tavviPlainLabel();
    heading->setText(texts.historyTitle());
    heading->setFont(theme.textTheme.titleLarge.font());

    auto *list = new QWidget;
    auto *rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(16);
    if (entries.empty()) {
        QLabel *empty = tavviPlainLabel(u"tavvi-script-history-empty"_s);
        empty->setText(texts.historyEmpty());
        rows->addWidget(empty);
    }
    for (int index = 0; index < int(entries.size()); ++index) {
        const Json &entry = entries[std::size_t(index)];
        QLabel *created = tavviPlainLabel();
        created->setText(TavviRead::textOr(entry, "created", QString()));
        created->setFont(theme.textTheme.labelMedium.font());
        QLabel *script = tavviPlainLabel(u"tavvi-script-history-text"_s);
        script->setText(TavviRead::textOr(entry, "script", QString()));
        // The text stays selectable when restoring is locked, so an old script can still be copied
        // by hand.
        script->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        auto *restore = new QPushButton(tavviButtonText(texts.historyRestore()));
        restore->setObjectName(u"tavvi-script-restore-"_s + QString::number(index));
        restore->setProperty("variant", u"outlined"_s);
        restore->setEnabled(!readOnly);
        // The result is the position in entries as passed in, so the caller must index that same
        // list. An invalid QVariant from Cancel keeps it apart from position 0.
        connect(restore, &QPushButton::clicked, this, [this, index] { answer(this, index); });
        rows->addWidget(created);
        rows->addWidget(script);
        rows->addWidget(restore, 0, Qt::AlignLeft);
    }
    // Takes the spare height when the list is shorter than the scroll area, so the rows stay
    // together at the top.
    rows->addStretch(1);

    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(list);
    // The dialog's own surface shows through, in either theme.
    scroll->viewport()->setAutoFillBackground(false);
    // QScrollArea::setWidget() switches auto-fill on for its widget, so this has to come after it.
    list->setAutoFillBackground(false);
    scroll->setMaximumHeight(kMaxListHeight);
    // A short list asks for its own height and a long one stops at the limit: 200 gives a minimum
    // of 200, while 900 gives 480 and scrolls.
    scroll->setMinimumHeight(std::min(kMaxListHeight, list->sizeHint().height()));

    auto *cancel = new QPushButton(tavviButtonText(texts.historyCancel()));
    cancel->setObjectName(u"tavvi-script-history-cancel"_s);
    cancel->setProperty("variant", u"text"_s);
    connect(cancel, &QPushButton::clicked, this, [this] { answer(this, QVariant()); });
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cancel);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 20);
    column->setSpacing(14);
    column->addWidget(heading);
    column->addWidget(scroll, 1);
    column->addLayout(buttons);
}
