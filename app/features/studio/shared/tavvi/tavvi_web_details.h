#pragma once

#include "core/json.h"

#include <initializer_list>
#include <string>
#include <string_view>

// Paths into a Tavvi document's nested maps ("webDetails" and its sub-maps keyed by episode,
// version and shot), shared by the document functions.

// The document's "episodeNumber", 1 when absent or null; any other non-integer fails.
qint64 tavviCurrentEpisode(const Json &document);
// The decimal text of an episode number or shot id, the key of the nested maps.
std::string tavviKey(qint64 number);
// The value at the end of keys, each level read leniently: null when a level is missing or
// not a map.
const Json &tavviPath(const Json &root, std::initializer_list<std::string_view> keys);
// The map under key of parent, put in as an empty map when absent or null; any other value
// fails with TavviTypeError. parent must be a map.
Json &tavviEnsureMap(Json &parent, std::string_view key);
