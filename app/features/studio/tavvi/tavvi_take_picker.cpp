/*
 * Fills a select field with a shot's takes and turns a choice into the state's current take. All
 * of it happens once, in the constructor: the list, the value and the enabled flag are read from
 * the state then and not followed later, so a changed state needs a new picker.
 */
#include "features/studio/tavvi/tavvi_take_picker.h"

#include "features/studio/shared/tavvi/tavvi_document.h"
#include "features/studio/tavvi/tavvi_strings.h"
#include "features/studio/tavvi/tavvi_workspace_page_parts.h"
#include "features/studio/tavvi/tavvi_workspace_page_state.h"

using namespace Qt::StringLiterals;

TavviTakePicker::TavviTakePicker(TavviWorkspacePageState &state,
                                 const Json &shot,
                                 const QString &kind,
                                 QWidget *parent)
    : ModalSelectField(parent)
{
    const TavviStrings texts = TavviStrings::of(parent);
    setObjectName(u"tavvi-take-"_s + kind + u'-' + QString::number(JsonRead::integer(shot, "id")));
    setLabel(kind == u"image" ? texts.takeImage() : texts.takeVideo());
    const QList<TavviJob> takes = state.shotTakes(shot, kind);
    QList<ModalSelectOption> options;
    const qsizetype count = takes.size();
    for (qsizetype i = 0; i < count; ++i) {
        const TavviJob &take = takes.at(i);
        // With three takes the first row is numbered 3 and the last 1. A take without a creation
        // time shows its id instead.
        const QString made = take.created.isEmpty() ? take.id : take.created;
        options.append(
            ModalSelectOption::of(take.id, QString::number(count - i) + u" · "_s + made));
    }
    setOptions(options);
    const std::optional<TavviJob> current = state.shotJob(shot, kind);
    setValue(current ? QVariant(current->id) : QVariant());
    TavviWorkspacePageState *owner = &state;
    // Installed after setValue, so the initial value is not taken for a choice. The handler keeps
    // its own copy of the takes and ignores an id that is not among them; state must outlive the
    // picker.
    setOnChangedAs<QString>([owner, takes](const QString &id) {
        for (const TavviJob &take : takes) {
            if (take.id == id) {
                tavviAfterChoice(owner, [owner, take] { owner->chooseTake(take); });
                return;
            }
        }
    });
    setEnabled(!state.blocked());
}
