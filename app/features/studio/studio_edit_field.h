#pragma once

#include "features/studio/texts/studio_workflow_texts.h"

#include <span>
#include <string_view>

// A text of the studio's workflow table, picked in the language in force (studioLabel).
using StudioTextRow = QString (StudioWorkflowTexts::*)() const;

// A label of one choice value that replaces the shared one.
struct StudioEditChoiceLabel
{
    std::string_view value;
    StudioTextRow label = nullptr;
};

// One input of the record editor, a constant. A choice field when choices is not empty or the
// key is "speechType"; else a text input, numeric, a line list or plain text.
struct StudioEditField
{
    // Entry names joined by ".": "medium.type" is "type" of the map under "medium".
    std::string_view key;
    StudioTextRow label = nullptr;
    // Visible lines; 1 is a single-line input.
    int lines = 1;
    // The text must not be blank (text inputs only).
    bool required = false;
    // A number of at least zero.
    bool numeric = false;
    // A list of texts, one per line.
    bool lineList = false;
    std::span<const std::string_view> choices = {};
    std::span<const StudioEditChoiceLabel> choiceLabels = {};
};

// A group of repeated row items: the list of maps under key, each edited with fields.
struct StudioEditRows
{
    std::string_view key;
    StudioTextRow title = nullptr;
    std::span<const StudioEditField> fields;
};
