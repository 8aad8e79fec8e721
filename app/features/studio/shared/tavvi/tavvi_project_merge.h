#pragma once

#include "core/json.h"

// The three-way merge of a Tavvi project document saved against a newer server copy: base is
// the document as loaded, local the draft being saved, remote the server's copy now. Merged
// by key, episodes by number: a value changed on one side takes that side, equal changes
// agree, a stage conflict takes the local stage, lists are compared whole. Throws
// FormatException "project_save_conflict" for any other conflicting change, a script change
// against a shots change in one episode, an episode the local side deleted, or a current
// episode lost. None of the three is changed.
Json mergeTavviProjectDocuments(const Json &base, const Json &local, const Json &remote);
