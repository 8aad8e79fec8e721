/*
 * Builds the modal's rows from the workspace state and sends each choice back to it. The
 * constructor lays out the fixed title row once and leaves an inner layout for refresh(), which
 * empties and refills it. A choice calls the state, and the state's changed signal leads back to
 * refresh() through a zero timer, so a control is not replaced while its own callback runs. The
 * state is held by reference and must outlive the widget.
 */
#include "features/studio/tavvi/tavvi_shot_settings.h"

#include "features/studio/tavvi/tavvi_strings.h"
#include "features/studio/tavvi/tavvi_text_output.h"
#include "features/studio/tavvi/tavvi_workspace_page_state.h"

#include "core/strings/app_strings.h"
#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "core/theme/vantle_app_theme.h"
#include "platform/accessible_update.h"
#include "platform/controls/lucide_glyphs.h"
#include "platform/desktop/modal_select_field.h"
#include "platform/navigation/app_navigator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Finds the navigator from the widget given and pops it; without a navigator the call does
// nothing.
void closeModal(QWidget *content)
{
    if (AppNavigator *navigator = AppNavigator::of(content))
        navigator->pop();
}

} // namespace

TavviShotSettings::TavviShotSettings(TavviWorkspacePageState &state,
                                     bool videoStage,
                                     QWidget *context)
    : QWidget(context), m_state(state), m_context(context), m_videoStage(videoStage)
{
    setObjectName(u"tavvi-shot-settings"_s);
    const TavviStrings texts = TavviStrings::of(context);
    const VantleAppTheme &theme = ThemeScope::of(context);
    auto *title = TavviTextOutput::plainText(texts.actionGenerationSettings(), this);
    title->setFont(theme.textTheme.titleLarge.font());
    auto *close = new QToolButton(this);
    close->setObjectName(u"tavvi-shot-settings-close"_s);
    close->setAutoRaise(true);
    close->setToolTip(strings(context).closeLabel());
    close->setAccessibleName(close->toolTip());
    close->setIcon(
        LucideGlyphs::icon(LucideGlyphs::kClear, 18, theme.scheme.onSurface, devicePixelRatioF()));
    connect(close, &QToolButton::clicked, this, [this] { closeModal(this); });
    auto *titleRow = new QHBoxLayout;
    titleRow->addWidget(title, 1);
    titleRow->addWidget(close);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 16, 20, 20);
    column->setSpacing(16);
    column->addLayout(titleRow);
    // The rows sit in a layout of their own, so refresh() can clear it without touching the title
    // and the close button.
    m_rows = new QVBoxLayout;
    m_rows->setSpacing(16);
    column->addLayout(m_rows);
    // The stretch takes the spare height below the rows and keeps them at the top when their
    // number changes with the stage.
    column->addStretch();
    // A control's own callback may be what changed the state: its row goes after it returns.
    connect(&state, &TavviWorkspacePageState::changed, this, [this] {
        // Several changes before the timer fires share one rebuild: three signals in a row start
        // one timer, and the second and third return here.
        if (m_refreshDue)
            return;
        m_refreshDue = true;
        QTimer::singleShot(0, this, [this] { refresh(); });
    });
    refresh();
}

// Rebuilds the rows at once. The constructor calls it directly, later changes through the timer.
void TavviShotSettings::refresh()
{
    // Cleared before the rebuild, so a change signalled from here on queues another refresh and is
    // not lost.
    m_refreshDue = false;
    // takeAt() hands over the layout item, which must be deleted here; deleting it leaves its
    // widget alive, so the widget is dealt with on its own.
    while (QLayoutItem *item = m_rows->takeAt(0)) {
        if (QWidget *row = item->widget()) {
            // Detaching takes the old row off the modal at once, while deleteLater() destroys it
            // only when control is back in the event loop. Without it, old and new rows would be
            // children together for a while.
            row->setParent(nullptr);
            row->deleteLater();
        }
        delete item;
    }
    const TavviStrings texts = TavviStrings::of(m_context);
    const QString kind = m_videoStage ? u"video"_s : u"image"_s;
    const TavviModelSettings &models = m_state.modelSettings();
    const std::optional<QString> model = m_videoStage ? models.videoModel : models.imageModel;
    TavviWorkspacePageState *owner = &m_state;

    auto *select = new ModalSelectField(this);
    select->setObjectName(u"tavvi-shot-settings-model"_s);
    select->setLabel(strings(m_context).modelLabel());
    QList<ModalSelectOption> options;
    for (const TavviModel &entry : m_state.session().modelsOf(kind)) {
        options.append(ModalSelectOption::of(
            entry.name, entry.displayName.isEmpty() ? entry.name : entry.displayName));
    }
    select->setOptions(options);
    // With no model chosen the field gets an invalid QVariant, not an empty name.
    select->setValue(model ? QVariant(*model) : QVariant());
    // The callback captures the state and a copy of the kind rather than this method's locals,
    // which are gone when the user chooses.
    select->setOnChangedAs<QString>(
        [owner, kind](const QString &name) { owner->chooseStageModel(kind, name); });
    select->setEnabled(!m_state.sharedBlocked());
    m_rows->addWidget(select);

    if (m_videoStage) {
        auto *resolution = new ModalSelectField(this);
        resolution->setObjectName(u"tavvi-shot-settings-resolution"_s);
        resolution->setLabel(texts.settingsResolution());
        QList<ModalSelectOption> sizes;
        // The value stays as the state gives it and only the label is in capitals: "720p" is shown
        // as "720P" but passed to chooseResolution() as "720p".
        for (const QString &size : m_state.videoResolutions())
            sizes.append(ModalSelectOption::of(size, size.toUpper()));
        resolution->setOptions(sizes);
        resolution->setValue(models.resolution);
        resolution->setOnChangedAs<QString>(
            [owner](const QString &size) { owner->chooseResolution(size); });
        resolution->setEnabled(!m_state.sharedBlocked());
        m_rows->addWidget(resolution);
    }

    const qint64 count = m_state.batchShots(kind).size();
    const QString label = texts.settingsBatch(count);
    // A button reads a single "&" as a shortcut mark, so "A & B" becomes "A && B" to show one "&".
    // The accessible name takes the label without doubling.
    auto *batch = new QPushButton(QString(label).replace(u'&', u"&&"_s), this);
    batch->setObjectName(u"tavvi-batch-"_s + kind);
    batch->setAccessibleName(label);
    // The count is the one in the label, so a batch of 0 shots cannot be started even with a model
    // chosen.
    batch->setEnabled(count > 0 && model && !m_state.blocked() && !m_state.loading());
    connect(batch, &QPushButton::clicked, this, [this, owner, kind] {
        // Closing may take this row and its captures with it.
        TavviWorkspacePageState *state = owner;
        const QString batchKind = kind;
        closeModal(this);
        state->startBatch(batchKind);
    });
    m_rows->addWidget(batch);

    QLabel *status = TavviTextOutput::plainText(QString(), this);
    status->setObjectName(u"tavvi-batch-status"_s);
    const QString line = m_state.batchStatus(kind);
    AccessibleUpdate::setName(status, line);
    status->setText(line);
    m_rows->addWidget(status);
}
