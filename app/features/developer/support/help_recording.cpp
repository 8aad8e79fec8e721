/*
 * Builds one recording from its JSON object, reading the chapters array into nested HelpChapter
 * values.
 */
#include "features/developer/support/help_recording.h"

HelpRecording HelpRecording::fromJson(const Json &json)
{
    return {JsonRead::string(json, "id"),
            JsonRead::string(json, "source"),
            JsonRead::string(json, "captions"),
            JsonRead::records<HelpChapter>(JsonRead::array(json, "chapters"))};
}
