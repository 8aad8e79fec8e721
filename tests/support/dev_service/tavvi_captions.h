#pragma once

#include <QtGlobal>

#include <nlohmann/json.hpp>

// The captions the development job engine gives a finished export or transcription: one per
// shot with words to say, timed within the shot (half a second in from each end), in the
// order given. The words are the dialogue of the shot's group when it has any, else its name.
nlohmann::ordered_json tavviDevDialogueCaptions(const nlohmann::ordered_json &project,
                                                qint64 episode,
                                                const nlohmann::ordered_json &shots);
