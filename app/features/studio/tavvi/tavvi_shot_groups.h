#pragma once

#include "core/json.h"

// Shot groups: one storyboard shot refined into one to twelve micro-shots with shared staging
// notes, kept under "webDetails" → "shotGroups" → episode → shot id. A stored group belongs to
// its shot only while its "sourcePrompt" is still the shot's "prompt".

// The most micro-shots of a group and the longest composed prompt, in UTF-16 units.
inline constexpr int kTavviShotGroupLimit = 12;
inline constexpr int kTavviShotGroupPromptLimit = 5000;

// The group to edit for shot: a fresh copy of the stored one while it matches the prompt,
// else the default group of one micro-shot made from the prompt.
Json tavviShotGroup(const Json &document, const Json &shot);

// Composes the shot's prompt from group, stores the group under the shot and rewrites the
// shot's "prompt", both in place. Throws FormatException before any write when the group has
// no micro-shot or more than 12, or when the prompt would exceed 5000 units.
void tavviSaveShotGroup(Json &document, Json &shot, const Json &group);
