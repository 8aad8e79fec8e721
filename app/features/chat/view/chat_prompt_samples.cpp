/*
 * Supplies the fixed catalogue of prompt categories and maps a category id to its button's object
 * name. The strings are taken from texts at the time of the call, so a change of language needs a
 * new call. The ids are written in both functions and must stay the same in each.
 */
#include "features/chat/view/chat_prompt_samples.h"

#include "features/chat/chat_texts.h"

using namespace Qt::StringLiterals;
using Glyph = ChatGlyphs::Glyph;

QList<ChatPromptCategory> ChatPromptCategory::catalogue(const ChatTexts &texts)
{
    return {
        {u"refine"_s,
         texts.refineTitle(),
         Glyph::pen,
         {texts.refinePrompt1(),
          texts.refinePrompt2(),
          texts.refinePrompt3(),
          texts.refinePrompt4(),
          texts.refinePrompt5()}},
        {u"draft"_s,
         texts.draftTitle(),
         Glyph::document,
         {texts.draftPrompt1(),
          texts.draftPrompt2(),
          texts.draftPrompt3(),
          texts.draftPrompt4(),
          texts.draftPrompt5()}},
        {u"summarize"_s,
         texts.summarizeTitle(),
         Glyph::list,
         {texts.summarizePrompt1(),
          texts.summarizePrompt2(),
          texts.summarizePrompt3(),
          texts.summarizePrompt4(),
          texts.summarizePrompt5()}},
        {u"find"_s,
         texts.findTitle(),
         Glyph::search,
         {texts.findPrompt1(),
          texts.findPrompt2(),
          texts.findPrompt3(),
          texts.findPrompt4(),
          texts.findPrompt5()}},
    };
}

QString ChatPromptCategory::buttonKey(const QString &id)
{
    if (id == u"refine")
        return u"chat-page-refine-writing"_s;
    if (id == u"draft")
        return u"chat-page-draft-content"_s;
    if (id == u"summarize")
        return u"chat-page-summarize-content"_s;
    // This is the name for "find" and also for an unknown id, so a new category needs its own
    // branch above or it would share this name.
    return u"chat-page-find-content"_s;
}
