/*
 * Picks a transition for each cut between selected shots and writes captions as subtitle text.
 * tavviExportJunctions() filters the shots, pairs the neighbours that remain, finds each pair's
 * planned junction and asks suggestTavviJunction() for a proposal, over which the overrides are
 * laid. The suggestion is a fixed series of text and scene tests where the first hit wins, so
 * their order is part of the result. tavviSrt() is independent of this and only formats times and
 * texts.
 */
#include "features/studio/shared/tavvi/tavvi_junctions.h"

#include "core/js_reg_exp.h"
#include "features/studio/shared/tavvi/tavvi_document.h"
#include "features/studio/shared/tavvi/tavvi_fixed_texts.h"
#include "features/studio/shared/tavvi/tavvi_read.h"
#include "features/studio/shared/tavvi/tavvi_type_error.h"

#include <QStringList>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

constexpr double kDefaultDurationSec = 0.4;

// Built on the first call and kept, as are the expressions below, so testing many cuts does not
// compile the pattern again.
const JsRegExp &timeJump()
{
    static const JsRegExp expression(TavviFixedTexts::kTimeJumpPattern, true);
    return expression;
}

const JsRegExp &negatedDialogue()
{
    static const JsRegExp expression(TavviFixedTexts::kNegatedDialoguePattern, true);
    return expression;
}

const JsRegExp &dialogue()
{
    static const JsRegExp expression(TavviFixedTexts::kDialoguePattern, true);
    return expression;
}

const JsRegExp &montage()
{
    static const JsRegExp expression(TavviFixedTexts::kMontagePattern, true);
    return expression;
}

const JsRegExp &spaceRun()
{
    static const JsRegExp expression(u"\\s+");
    return expression;
}

// The texts among the values under keys, joined by line feeds.
QString joinedTexts(const Json &shot, std::initializer_list<const char *> keys)
{
    QStringList parts;
    for (const char *key : keys) {
        const Json &value = tavviAt(shot, key);
        if (value.is_string())
            parts.append(value.get<QString>());
    }
    return parts.join(u'\n');
}

// Makes states comparable despite case and spacing: "The Door" and "the  door" both become
// "thedoor". Null gives an empty text.
QString normalForm(const Json &value)
{
    const QString text = value.is_null() ? QString() : TavviRead::asText(value);
    return spaceRun().removeAll(text.toLower());
}

bool hasScene(const Json &shot)
{
    const Json &scene = tavviAt(shot, "sceneId");
    return !scene.is_null() && scene != Json("");
}

// Filters the overrides: a transition outside these three is ignored in favour of the suggestion.
bool isTransition(const Json &value)
{
    return value == Json("hard_cut") || value == Json("crossfade") || value == Json("fade_black");
}

Json suggestion(const char *transition, const Json &durationSec, const char *reason)
{
    Json result = Json::object();
    result["transition"] = transition;
    result["durationSec"] = durationSec;
    result["reason"] = reason;
    return result;
}

QString srtTime(double seconds)
{
    const qint64 ms = qint64(std::round(seconds * 1000));
    const QString hours = QString::number(ms / 3600000).rightJustified(2, u'0');
    return u"%1:%2:%3,%4"_s.arg(hours)
        .arg((ms / 60000) % 60, 2, 10, QChar(u'0'))
        .arg((ms / 1000) % 60, 2, 10, QChar(u'0'))
        .arg(ms % 1000, 3, 10, QChar(u'0'));
}

// A caption time has no default: a missing one or a number written as text throws, which ends the
// whole export of captions.
double captionTime(const Json &caption, std::string_view key)
{
    const Json &value = tavviAt(caption, key);
    if (!value.is_number())
        throw TavviTypeError(u"A caption time is not a number."_s);
    return value.get<double>();
}

} // namespace

Json suggestTavviJunction(const Json &from, const Json &to, const Json &script)
{
    // The time jump and montage tests look at the incoming shot alone; the dialogue test also
    // reads the outgoing shot's prompt.
    const QString target = joinedTexts(to, {"name", "startState", "prompt"});
    const Json &fromPrompt = tavviAt(from, "prompt");
    const QString pair =
        fromPrompt.is_string() ? fromPrompt.get<QString>() + u'\n' + target : target;

    const Json &planned = tavviAt(script, "durationSec");
    // A planned length counts only from 0.1 to 1 second: 0.7 is kept, while 1.5 or a missing value
    // becomes 0.4. It applies whichever rule picks the transition.
    const bool plannedFits = planned.is_number() && std::isfinite(planned.get<double>()) &&
                             planned.get<double>() >= 0.1 && planned.get<double>() <= 1;
    const Json durationSec = plannedFits ? planned : Json(kDefaultDurationSec);

    const QString fromEnd = normalForm(tavviAt(from, "endState"));
    // Two shots without states would have equal empty forms, so an empty one must not count as a
    // match.
    if (!fromEnd.isEmpty() && fromEnd == normalForm(tavviAt(to, "startState")))
        return suggestion("hard_cut", durationSec, "matched_state");
    if (timeJump().test(target))
        return suggestion("fade_black", durationSec, "time_jump");
    // Whatever negatedDialogue() matches is cut out first, so that wording cannot trigger
    // dialogue() by itself.
    if (dialogue().test(negatedDialogue().removeAll(pair)))
        return suggestion("hard_cut", durationSec, "dialogue");
    // A scene change needs a scene on both sides; an unassigned shot falls through to the later
    // tests.
    if (hasScene(from) && hasScene(to) &&
        !tavviSame(tavviAt(from, "sceneId"), tavviAt(to, "sceneId")))
        return suggestion("fade_black", durationSec, "scene_change");
    if (montage().test(target))
        return suggestion("crossfade", durationSec, "montage");
    const Json &plannedTransition = tavviAt(script, "transition");
    // A planned "hard_cut" is not taken here; it ends in the same transition below, but with the
    // reason "continuous".
    if (plannedTransition == Json("crossfade") || plannedTransition == Json("fade_black"))
        return suggestion(
            plannedTransition.get_ref<const std::string &>().c_str(), durationSec, "script");
    return suggestion("hard_cut", durationSec, "continuous");
}

Json tavviExportJunctions(const Json &shots,
                          const QSet<qint64> &selectedIds,
                          const Json &overrides,
                          const Json &scriptJunctions,
                          const QHash<qint64, Json> &videoShots)
{
    Json kept = Json::array();
    for (const Json &shot : tavviRows(shots)) {
        const Json &id = tavviAt(shot, "id");
        // The integer test also guards the get<qint64>() calls on these ids further down.
        if (id.is_number_integer() && selectedIds.contains(id.get<qint64>()))
            kept.push_back(shot);
    }
    const Json planned = tavviRows(scriptJunctions);
    Json junctions = Json::array();
    // Pairs are formed after filtering: of shots 1, 2 and 3 with 1 and 3 selected, one junction
    // from 1 to 3 results. Fewer than two kept shots give an empty list.
    for (size_t i = 1; i < kept.size(); ++i) {
        const Json &fromId = tavviAt(kept.at(i - 1), "id");
        const Json &toId = tavviAt(kept.at(i), "id");
        // Stays null when no planned junction fits this pair; the first fitting one wins.
        Json script;
        for (const Json &junction : planned) {
            if (tavviSame(tavviAt(junction, "fromShotId"), fromId) &&
                tavviSame(tavviAt(junction, "toShotId"), toId)) {
                script = junction;
                break;
            }
        }
        const qint64 from = fromId.get<qint64>();
        const qint64 to = toId.get<qint64>();
        // The shot as given to its video is preferred, because the cut joins the videos and the
        // draft may have changed since; without one, the draft's shot serves.
        const Json fromShot = videoShots.value(from, kept.at(i - 1));
        const Json toShot = videoShots.value(to, kept.at(i));
        const Json suggested = suggestTavviJunction(fromShot, toShot, script);
        const std::string key = std::to_string(from) + ':' + std::to_string(to);
        const Json choice = tavviMap(tavviAt(overrides, key));
        const Json &overrideTransition = tavviAt(choice, "transition");
        const Json &overrideDuration = tavviAt(choice, "durationSec");

        Json junction = Json::object();
        junction["fromShotId"] = fromId;
        junction["toShotId"] = toId;
        junction["transition"] =
            isTransition(overrideTransition) ? overrideTransition : suggested.at("transition");
        // Length and transition are overridden separately, so a choice of one leaves the
        // suggestion for the other.
        junction["durationSec"] =
            overrideDuration.is_null() ? suggested.at("durationSec") : overrideDuration;
        junctions.push_back(std::move(junction));
    }
    return junctions;
}

QString tavviSrt(const Json &captions)
{
    QStringList blocks;
    int position = 0;
    for (const Json &caption : tavviRows(captions)) {
        ++position;
        const double start = captionTime(caption, "start");
        const double end = captionTime(caption, "end");
        const Json &text = tavviAt(caption, "text");
        // Each block ends with a line feed and the join adds another, which makes the blank line
        // SubRip needs between captions. Numbering starts at 1.
        blocks.append(QString::number(position) + u'\n' + srtTime(start) + u" --> "_s +
                      srtTime(end) + u'\n' +
                      (text.is_null() ? QString() : TavviRead::asText(text)) + u'\n');
    }
    return blocks.join(u'\n');
}
