/*
 * Builds the card of one junction in a single pass: the constructor reads the page state and the
 * junction's JSON, and there is no refresh, so new data needs a new card. The junction is
 * identified throughout by its two shot ids. The selects write nothing into the card; they hand
 * the choice to the page state through setJunctionMode and setJunctionDuration. The JSON is read
 * leniently, with a missing or mistyped value falling back to a default.
 */
#include "features/studio/tavvi/tavvi_junction_card.h"

#include "features/studio/shared/tavvi/tavvi_document.h"
#include "features/studio/tavvi/tavvi_strings.h"
#include "features/studio/tavvi/tavvi_text_output.h"
#include "features/studio/tavvi/tavvi_workspace_page_parts.h"
#include "features/studio/tavvi/tavvi_workspace_page_state.h"

#include "core/theme/theme_scope.h"
#include "core/theme/vantle_app_theme.h"
#include "platform/desktop/modal_select_field.h"

#include <QLabel>
#include <QVBoxLayout>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Durations are offered in tenths of a second, so ten steps run from 0.1 to 1.0.
constexpr int kDurationSteps = 10;

// An empty or unknown mode reads as a cut.
QString shortLabel(const TavviStrings &texts, const QString &mode)
{
    if (mode == u"crossfade")
        return texts.junctionDissolve();
    if (mode == u"fade_black")
        return texts.junctionFade();
    return texts.junctionCut();
}

// An empty or unknown reason reads as continuous.
QString reasonLabel(const TavviStrings &texts, const QString &reason)
{
    if (reason == u"matched_state")
        return texts.junctionMatchedState();
    if (reason == u"time_jump")
        return texts.junctionTimeJump();
    if (reason == u"dialogue")
        return texts.junctionDialogue();
    if (reason == u"scene_change")
        return texts.junctionSceneChange();
    if (reason == u"montage")
        return texts.junctionMontage();
    if (reason == u"script")
        return texts.junctionScript();
    return texts.junctionContinuous();
}

// Anything but a string becomes empty, so callers can test isEmpty instead of the JSON type.
QString text(const Json &value)
{
    return value.is_string() ? value.get<QString>() : QString();
}

} // namespace

// The number shown is the shot's place in the state's list, counted from 1, not its id. With id 42
// third in the list and named Harbour the label is "3 · Harbour"; if no shot has that id, the
// label is just "42".
QString
TavviJunctionCard::shotLabel(const TavviWorkspacePageState &state, qint64 id, QWidget *context)
{
    const TavviStrings texts = TavviStrings::of(context);
    const Json list = state.shots();
    for (std::size_t i = 0; i < list.size(); ++i) {
        const Json &shot = list[i];
        if (JsonRead::integer(shot, "id") != id)
            continue;
        const QString name =
            state.textHidden(u"shot"_s, shot) ? texts.exportShot() : JsonRead::string(shot, "name");
        return QString::number(i + 1) + u" · "_s + name;
    }
    return QString::number(id);
}

TavviJunctionCard::TavviJunctionCard(TavviWorkspacePageState &state,
                                     const Json &junction,
                                     QWidget *context)
    : OutlinedCard(QString(), 12, 8)
{
    // Texts and theme are looked up from context, because the card itself is built without a
    // parent to look them up through.
    const TavviStrings texts = TavviStrings::of(context);
    const VantleAppTheme &theme = ThemeScope::of(context);
    const qint64 from = JsonRead::integer(junction, "fromShotId");
    const qint64 to = JsonRead::integer(junction, "toShotId");
    // Shots 4 and 7 give "4-7" for the object names, while the stored transitions are keyed with a
    // colon, "4:7".
    const QString pair = QString::number(from) + u'-' + QString::number(to);
    setObjectName(u"tavvi-junction-card-"_s + pair);
    // The callbacks below capture this pointer and the two ids by value and nothing of the card,
    // so applying a choice does not depend on the card still being there.
    TavviWorkspacePageState *owner = &state;
    const bool blocked = state.blocked();

    QLabel *title = TavviTextOutput::plainText(
        shotLabel(state, from, context) + u" → "_s + shotLabel(state, to, context), this);
    title->setFont(theme.textTheme.titleSmall.font());
    column()->addWidget(title);

    const Json suggested = state.junctionSuggestion(from, to);
    const Json entry =
        state.media().transitions.value(QString::number(from) + u':' + QString::number(to));
    // chosen is the stored override, empty when there is none; mode is the transition the junction
    // itself carries. Which of the two is tested matters below.
    const QString chosen = text(tavviAt(entry, "transition"));
    const QString mode = text(tavviAt(junction, "transition"));

    auto *select = new ModalSelectField(this);
    select->setObjectName(u"tavvi-junction-"_s + pair);
    select->setLabel(texts.junctionTransition());
    select->setOptions({ModalSelectOption::of(u"auto"_s,
                                              texts.junctionAuto(shortLabel(
                                                  texts, text(tavviAt(suggested, "transition"))))),
                        ModalSelectOption::of(u"hard_cut"_s, texts.junctionCutOption()),
                        ModalSelectOption::of(u"crossfade"_s, texts.junctionDissolveOption()),
                        ModalSelectOption::of(u"fade_black"_s, texts.junctionFadeOption())});
    // Without an override the select has to say auto. Showing mode would make an automatic
    // transition look like one the user picked.
    select->setValue(chosen.isEmpty() ? u"auto"_s : mode);
    select->setOnChangedAs<QString>([owner, from, to](const QString &value) {
        tavviAfterChoice(owner,
                         [owner, from, to, value] { owner->setJunctionMode(from, to, value); });
    });
    select->setEnabled(!blocked);
    column()->addWidget(select);

    QLabel *reason = TavviTextOutput::plainText(
        chosen.isEmpty() ? reasonLabel(texts, text(tavviAt(suggested, "reason")))
                         : texts.junctionManual(),
        this);
    reason->setObjectName(u"tavvi-junction-reason-"_s + pair);
    reason->setFont(theme.textTheme.bodySmall.font());
    column()->addWidget(reason);

    // A cut takes no time, so the card ends here without a duration select.
    if (mode == u"hard_cut")
        return;
    const Json &seconds = tavviAt(junction, "durationSec");
    const double current = seconds.is_number() ? seconds.get<double>() : 0;
    QList<ModalSelectOption> steps;
    bool listed = false;
    for (int step = 1; step <= kDurationSteps; ++step) {
        const double value = step / 10.0;
        // Compared with a tolerance, since a stored duration may differ from step / 10.0 in its
        // last bits, as 0.1 * 3 does from 0.3.
        listed = listed || std::abs(value - current) < 1e-9;
        steps.append(
            ModalSelectOption::of(value, texts.shotSeconds(QString::number(value, 'f', 1))));
    }
    // A duration off the grid still needs an entry to be shown: 0.35 is put first, before the ten
    // steps, and a missing duration likewise as 0.
    if (!listed)
        steps.prepend(ModalSelectOption::of(current, texts.shotSeconds(QString::number(current))));
    auto *duration = new ModalSelectField(this);
    duration->setObjectName(u"tavvi-junction-duration-"_s + pair);
    duration->setLabel(texts.junctionDuration());
    duration->setOptions(steps);
    // Snaps to exactly the number used for the option, so 0.30000000000000004 selects the 0.3
    // entry. An off-grid value stays as it is and matches the prepended one.
    double shown = current;
    for (int step = 1; step <= kDurationSteps; ++step) {
        if (std::abs(step / 10.0 - current) < 1e-9)
            shown = step / 10.0;
    }
    duration->setValue(shown);
    duration->setOnChangedAs<double>([owner, from, to](const double &value) {
        tavviAfterChoice(owner,
                         [owner, from, to, value] { owner->setJunctionDuration(from, to, value); });
    });
    duration->setEnabled(!blocked);
    column()->addWidget(duration);
}
