/*
 * Turns the page's creative fields and the server's brief into the texts and the plan that video
 * generation is asked with. The base prompt is joined from fixed sentences and whichever fields
 * are filled in. The director plan is a JSON object whose scene is chosen by matching keywords in
 * the creative texts; it is then written whole into the directed video prompt, while the keyframe
 * prompts read only its scene part. So the plan has to be built before either of those, and its
 * sceneIntent keys must match the ones the keyframe prompt looks up. Expressions are compiled once
 * and shared by later calls.
 */
#include "features/video/product_video_workflow.h"

#include "features/video/video_texts.h"

#include "core/js_reg_exp.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace VideoStudio {

namespace {

// Ties a scene kind to the keywords that select it.
struct SceneRule
{
    // Must be a kind that sceneText has a branch for, otherwise the scene gets the general
    // commercial text.
    QString kind;
    // The member of VideoTexts holding its keywords; none for the last rule.
    QString (VideoTexts::*words)() const;
};

// What a scene asks of the picture. The pointers own nothing, so they must point to string
// literals or other text that outlives the struct.
struct SceneText
{
    const char *summary;
    // False for the studio scene alone, which shows no use of the product.
    bool semanticRequired;
    QList<const char *> requiredEvidence;
    QList<const char *> forbiddenElements;
};

// Tested in this order on the lower-cased corpus; the first match decides.
const QList<SceneRule> &sceneRules()
{
    static const QList<SceneRule> rules = {
        {u"origin_harvest"_s, &VideoTexts::harvestSceneWords},
        {u"skincare_use"_s, &VideoTexts::skincareSceneWords},
        {u"drinkware_use"_s, &VideoTexts::drinkwareSceneWords},
        {u"lighting_demo"_s, &VideoTexts::lightingSceneWords},
        {u"studio"_s, &VideoTexts::productOnlyWords},
    };
    return rules;
}

// The expression of the rule at the same index in sceneRules(). The index must lie within that
// list, as at() does not accept one outside it.
const JsRegExp &sceneExpression(qsizetype index)
{
    // Compiled in one pass over the rules at the first call, which keeps both lists in the same
    // order and of the same length. The shared pointers let the list hold the expressions without
    // copying them.
    static const QList<std::shared_ptr<JsRegExp>> expressions = [] {
        QList<std::shared_ptr<JsRegExp>> compiled;
        for (const SceneRule &rule : sceneRules())
            compiled.append(std::make_shared<JsRegExp>(VideoTexts::bothLanguages(rule.words)));
        return compiled;
    }();
    return *expressions.at(index);
}

// Uses the same words as the studio rule but is a separate expression, tested on the corpus as
// written and not on its lower-cased form.
const JsRegExp &productOnlyExpression()
{
    static const JsRegExp expression(VideoTexts::bothLanguages(&VideoTexts::productOnlyWords),
                                     true);
    return expression;
}

// Looks up the fixed texts for a kind. They reach the generation prompts word for word through the
// plan, so an edit here changes what is asked of the model.
SceneText sceneText(const QString &kind)
{
    if (kind == u"origin_harvest")
        return {"Prove fresh origin through a visible before-to-after harvest action.",
                true,
                {"visible plant or crop context",
                 "realistic harvest action",
                 "freshly picked product in hand"},
                {"studio pedestal", "tabletop pickup", "detached product before harvest"}};
    if (kind == u"skincare_use")
        return {"Show tactile skincare use while preserving packaging and material cues.",
                true,
                {"clean hand interaction", "texture or application cue", "premium hygiene"},
                {"medical claim", "deformed hand", "changed packaging"}};
    if (kind == u"drinkware_use")
        return {
            "Show a believable pick-up, pour, steam or drinking-context action.",
            true,
            {"credible hand or pour action", "liquid or warmth context", "stable product geometry"},
            {"floating liquid", "leaking container", "extra handles or lids"}};
    if (kind == u"lighting_demo")
        return {"Show a clear light-state change and its effect on the environment.",
                true,
                {"readable fixture", "visible illumination change", "environmental light response"},
                {"unmotivated glow", "changed fixture geometry"}};
    if (kind == u"studio")
        return {"Create a product-only studio commercial with visible material and camera motion.",
                false,
                {"material readability", "controlled reflections", "clean packshot close"},
                {"human action", "busy background", "static clip"}};
    // The kind commercial_use has no branch of its own and ends here, as would a kind added to the
    // rules without one.
    return {"Show a credible use-context action and resolve into a clean commercial packshot.",
            true,
            {"recognizable product", "visible context action", "resolved final packshot"},
            {"generic static beauty shot", "product deformation", "invented text"}};
}

// An empty list gives [] and not null, because the Json starts as an array.
Json textList(const QList<const char *> &texts)
{
    Json list = Json::array();
    for (const char *text : texts)
        list.push_back(text);
    return list;
}

// Reads a JSON list leniently: a null pointer or a value that is no array gives an empty list, and
// entries that are not strings are passed over, so ["a", 3, "b"] gives "a" and "b".
QStringList textsOf(const Json *list)
{
    QStringList texts;
    if (list == nullptr || !list->is_array())
        return texts;
    for (const Json &entry : *list) {
        // Has to come before get_ref, which throws when the entry holds another type.
        if (entry.is_string())
            texts.append(utf8Text(entry.get_ref<const std::string &>()));
    }
    return texts;
}

// An empty result can mean that object is no JSON object, that the key is missing, that its value
// is no string, or that the string itself is empty; callers cannot tell these apart.
QString textOf(const Json &object, std::string_view key)
{
    // end() stands for "not found" in both branches, so the check below dereferences the iterator
    // only when the key is there.
    const auto found = object.is_object() ? object.find(key) : object.end();
    return found != object.end() && found->is_string()
               ? utf8Text(found->get_ref<const std::string &>())
               : QString();
}

// "Label: text." for a field that is not blank, else nothing.
QString labelled(const QString &label, const QString &text)
{
    // The label brings its own colon and blank: "Brand style: " with " calm " gives "Brand style:
    // calm.", and a text of blanks gives an empty string that the callers drop.
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? QString() : label + trimmed + u'.';
}

// Leaves blank sentences out before joining, so an unfilled field makes no double blank: "A.", ""
// and "B." become "A. B.". Kept sentences are not trimmed here.
QString joinedNonBlank(const QStringList &sentences)
{
    QStringList kept;
    for (const QString &sentence : sentences) {
        if (!sentence.trimmed().isEmpty())
            kept.append(sentence);
    }
    return kept.join(u' ');
}

} // namespace

// Chooses the prompt words of one option list. The user's own text counts only with a negative
// index; with an index of 0 or more it is ignored even when filled in.
QString optionPrompt(const QList<ProductVideoOption> &options, int index, const QString &custom)
{
    // Tested before the list, so the user's text is returned even when the brief offers no
    // options.
    if (index < 0 && !custom.trimmed().isEmpty())
        return custom.trimmed();
    if (options.isEmpty())
        return {};
    // Falls back to the first option for an index past the end, and for a negative one whose
    // custom text was blank. With three options, 2 picks the third, while 3 and -1 both pick the
    // first.
    const qsizetype chosen = index < 0 || index >= options.size() ? 0 : index;
    return options.at(chosen).prompt.trimmed();
}

QString buildProductVideoPrompt(const ProductVideoPromptInput &input)
{
    // The name comes from the page first, then from the brief's prompt name, and last from a fixed
    // phrase, so the sentence about keeping the product recognizable is never left without a
    // subject.
    QString product = input.productName.trimmed();
    if (product.isEmpty())
        product = input.brief.promptProductName.trimmed();
    if (product.isEmpty())
        product = u"the uploaded product"_s;
    // The order of the list is the order of the prompt, and blank entries fall out in
    // joinedNonBlank. The duration is filled into its fixed sentence before the user's texts are
    // joined, so a "%1" typed into a field stays as typed.
    return joinedNonBlank({
        u"Create a polished %1-second vertical commercial product promotion video using the "
        "uploaded product image as the authoritative visual reference."_s.arg(
            input.durationSeconds),
        u"Keep "_s + product +
            u" recognizable: preserve its true shape, proportions, color, material, packaging, "
            "label placement, and visible brand identity."_s,
        input.brief.promptSummary.trimmed(),
        labelled(u"Primary selling point: "_s, input.sellingPoints),
        labelled(u"Brand style: "_s, input.brandStyle),
        labelled(u"Creative direction: "_s, input.creativeDirection),
        labelled(u"Motion direction: "_s, input.motionDirection),
        optionPrompt(input.brief.colorPalettes, input.colorPaletteIndex, input.customColorPalette),
        optionPrompt(
            input.brief.targetAudiences, input.targetAudienceIndex, input.customTargetAudience),
        optionPrompt(input.brief.environments, input.environmentIndex, input.customEnvironment),
        optionPrompt(input.brief.adConcepts, input.adConceptIndex, input.customAdConcept),
        u"Use an immediate visual hook, one clear product benefit, a credible use-context or "
        "tactile action beat, and a clean final packshot with copy space."_s,
        u"Keep product, props, camera, lighting, and any human action moving smoothly and "
        "continuously. Do not freeze, abruptly loop, or hold a static final frame."_s,
        u"Do not invent claims, certifications, prices, badges, logos, packaging text, or "
        "readable titles inside the generated picture."_s,
    });
}

// Builds the plan's scene part from the corpus. The keys written here are the ones that
// buildProductVideoDirectorPlan and buildProductKeyframePrompt read back.
Json sceneIntent(const QString &corpus)
{
    const QString lowered = corpus.toLower();
    // Stays in place when no rule matches, as with an empty corpus that none of the keyword
    // expressions accepts.
    QString kind = u"commercial_use"_s;
    for (qsizetype i = 0; i < sceneRules().size(); ++i) {
        if (sceneExpression(i).test(lowered)) {
            kind = sceneRules().at(i).kind;
            // Stops at the first match: a corpus with both harvest and product-only words becomes
            // origin_harvest, since the studio rule is tested last.
            break;
        }
    }
    const SceneText text = sceneText(kind);
    return Json{{"kind", kind},
                {"summary", text.summary},
                {"semanticRequired", text.semanticRequired},
                {"requiredEvidence", textList(text.requiredEvidence)},
                {"forbiddenElements", textList(text.forbiddenElements)}};
}

// Whether the clip should show a person or a hand at work.
bool humanParticipationRequired(const QString &corpus, const QString &sceneKind)
{
    // Both tests are needed because product-only words can stand beside those of an earlier rule.
    // The scene is then, say, origin_harvest and not studio, yet a match of the product-only
    // expression still rules people out.
    return !productOnlyExpression().test(corpus) && sceneKind != u"studio";
}

// Gathers the scene, the user's trimmed texts and fixed directions into one JSON object. Only the
// scene, the human guidance, the model, the duration and the user's texts vary; the other sections
// are the same for each product.
Json buildProductVideoDirectorPlan(const ProductVideoDirectorInput &input)
{
    const QString corpus = input.corpus();
    // Comes before the human check, which needs the kind chosen here. Both work on the same
    // corpus.
    const Json scene = sceneIntent(corpus);
    const bool human = humanParticipationRequired(corpus, textOf(scene, "kind"));
    const QString product = input.productName.trimmed();
    // Used in three places. A blank motion stays empty in the brief section, while the rhythm's
    // beat contract and the camera move each put in a default of their own.
    const QString motion = input.motion.trimmed();
    return Json{
        {"schemaVersion", 1},
        {"planVersion", "product-video-director-v1"},
        {"modelFamily", input.modelFamily},
        {"durationSeconds", input.durationSeconds},
        {"brief",
         Json{{"product", product.isEmpty() ? u"uploaded product"_s : product},
              {"sellingPoints", input.sellingPoints.trimmed()},
              {"brandStyle", input.brandStyle.trimmed()},
              {"direction", input.direction.trimmed()},
              {"motion", motion}}},
        {"sceneIntent", scene},
        {"professionalBrief",
         Json{{"objective",
               "Create a feed-readable commercial that keeps the product identity authoritative."},
              {"audiencePromise", input.sellingPoints.trimmed()},
              {"visualPriority", "product identity, benefit proof, use context, final packshot"}}},
        {"lightingDesign",
         Json{{"direction",
               "Use shaped key light and controlled rim separation that fit the selected brand "
               "mood."},
              {"productReadability",
               "The silhouette, material and label placement remain readable at mobile feed "
               "size."}}},
        {"commercialRhythm",
         Json{{"opening", "0-20%: immediate product hook and readable opening state"},
              {"action", "20-70%: visible product or human-use action"},
              {"closing", "70-100%: resolved packshot with subtle motion and copy space"},
              {"motionBeatContract",
               motion.isEmpty()
                   ? u"One continuous camera move plus a visible product-state change."_s
                   : motion}}},
        {"humanParticipation",
         Json{{"required", human},
              {"guidance",
               human ? "Show a realistic hand, partial person, utensil or use-context action that "
                       "visibly affects the product."
                     : "Keep the clip product-only and use props, light and camera movement to "
                       "prevent stillness."}}},
        {"camera",
         Json{{"move", motion.isEmpty() ? u"slow physically plausible push-orbit"_s : motion},
              {"continuity",
               "Connect opening and final keyframes without abrupt reframing, jitter or loops."}}},
        {"productLocks",
         textList({"shape",
                   "proportions",
                   "color",
                   "material",
                   "packaging",
                   "label placement",
                   "visible brand identity"})},
        {"overlaySafety",
         Json{{"rule",
               "Reserve clean top-area or final-card negative space for post-production copy."},
              {"nativeText", false},
              {"nativeAudio", false}}},
        {"negativeConstraints",
         textList({"no invented claims, prices, certifications, badges or logos",
                   "no generated readable titles, captions or watermarks",
                   "no frozen middle or static final second",
                   "no implausible product deformation or duplicate objects"})},
        {"acceptanceChecks",
         textList({"product readable in first second",
                   "action visible at sampled middle frames",
                   "product identity preserved",
                   "final second retains subtle motion",
                   "clean copy space available"})},
    };
}

// Puts the base prompt first, then the plan as indented JSON, then closing rules that repeat its
// timeline and its ban on generated text and sound in plain sentences. Each part starts on a new
// line; the base prompt is taken as given, even when empty.
QString buildDirectedProductVideoPrompt(const QString &basePrompt, const Json &plan)
{
    return QStringList{
        basePrompt,
        u"Video director harness for all video models:"_s,
        u"creative_director_plan:"_s,
        // Two blanks per level, ": " between key and value, non-ASCII kept as characters.
        utf8Text(plan.dump(2, ' ', false)),
        u"Follow the scene semantic contract and professional brief above. Use one continuous "
        "physically plausible camera move."_s,
        u"Timeline: 0-20% establish the hook; 20-70% perform the product/use action; 70-100% "
        "settle into the final state while keeping subtle motion alive."_s,
        u"Do not generate soundtrack, music, speech, captions, prices, badges or new logos. "
        "Advertising copy and audio are added in post-production."_s,
    }
        .join(u'\n');
}

// Writes the prompt for one keyframe. From the plan it takes only the scene; direction, style,
// selling points and motion come from input. The product name is not written out, as the supplied
// image stands for the product, so it acts only through the scene chosen in the plan.
QString buildProductKeyframePrompt(const Json &plan,
                                   const ProductVideoDirectorInput &input,
                                   const QString &role,
                                   int retryIndex)
{
    // Any role other than exactly "last" is treated as the opening frame.
    const bool last = role == u"last";
    // A named object, so that scene below has something to refer to when the plan holds no usable
    // sceneIntent.
    const Json empty = Json::object();
    const auto found = plan.is_object() ? plan.find("sceneIntent") : plan.end();
    // Refers into plan or to empty without copying. With empty, the three scene lines further down
    // are still written, with no text after their labels.
    const Json &scene = found != plan.end() && found->is_object() ? *found : empty;
    QStringList lines{
        u"Create one polished commercial "_s + (last ? u"final"_s : u"first"_s) +
            u" frame for a product-to-video workflow."_s,
        u"Use the supplied image only as the authoritative product identity reference. Preserve "
        "shape, proportions, color, material, packaging, label placement and visible brand "
        "identity."_s,
        last ? u"Render the resolved endpoint: change at least four visible variables such as "
               "camera angle, crop, product scale, placement, focal point, props, lighting "
               "direction or scene state."_s
             : u"Render the opening state: establish the selected campaign world with room for a "
               "clearly different later endpoint."_s,
    };
    // Only a repeated closing frame gets this line: "last" with retryIndex 2 adds "Similarity
    // retry 2: ...", while index 0, or an opening frame with any index, adds nothing.
    if (last && retryIndex > 0) {
        lines.append(u"Similarity retry %1: the prior endpoint was too close to the opening frame. "
                     "Build a stronger endpoint composition from the original product identity "
                     "instead of copying the previous framing."_s.arg(retryIndex));
    }
    lines.append(u"Scene contract: "_s + textOf(scene, "summary"));
    const auto evidence = scene.find("requiredEvidence");
    const auto forbidden = scene.find("forbiddenElements");
    // A missing key is passed on as a null pointer, which textsOf turns into an empty list. For
    // the studio scene the line reads "Required evidence: material readability / controlled
    // reflections / clean packshot close."
    lines.append(u"Required evidence: "_s +
                 textsOf(evidence != scene.end() ? &*evidence : nullptr).join(u" / "_s) + u'.');
    lines.append(u"Forbidden evidence: "_s +
                 textsOf(forbidden != scene.end() ? &*forbidden : nullptr).join(u" / "_s) + u'.');
    // Unlike the scene lines, these are dropped when their field is blank, so no bare label or
    // empty line is left in the prompt.
    for (const QString &line : {labelled(u"Creative direction: "_s, input.direction),
                                labelled(u"Brand style: "_s, input.brandStyle),
                                labelled(u"Selling intent: "_s, input.sellingPoints),
                                labelled(u"Motion boundary intent: "_s, input.motion)}) {
        if (!line.isEmpty())
            lines.append(line);
    }
    // The closing bans come after the user's texts and do not depend on the role or on the plan.
    lines.append(u"Leave clean negative space for later subtitles and CTA overlays."_s);
    lines.append(u"Do not generate readable text, captions, prices, phone numbers, websites, "
                 "watermarks, badges, seals or new logos."_s);
    return lines.join(u'\n');
}

} // namespace VideoStudio
