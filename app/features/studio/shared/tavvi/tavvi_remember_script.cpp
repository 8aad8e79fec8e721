/*
 * Keeps the script an episode holds now in the project document, so that a later replacement does
 * not lose it. The checks that can end the call run before the new entry is built and put at the
 * front of the list.
 */
#include "features/studio/shared/tavvi/tavvi_remember_script.h"

#include "features/studio/shared/tavvi/tavvi_clock.h"
#include "features/studio/shared/tavvi/tavvi_document.h"
#include "features/studio/shared/tavvi/tavvi_read.h"
#include "features/studio/shared/tavvi/tavvi_web_details.h"

#include <algorithm>

void tavviRememberScript(Json &document, const Json &episode)
{
    const QString script = TavviRead::textOr(episode, "script", QString());
    if (tavviTrimmed(script).isEmpty())
        return;
    const QString title = TavviRead::textOr(episode, "title", QString());
    Json &webDetails = tavviEnsureMap(document, "webDetails");
    const Json &number = tavviAt(episode, "number");
    const Json text = script;
    // The whole history is searched, not just its newest entry. If episode 3 has scripts B and A
    // recorded, recording A again changes nothing, and A does not move to the front.
    const Json &earlier = tavviAt(webDetails, "scriptVersions");
    if (earlier.is_array()) {
        for (const Json &entry : earlier) {
            if (entry.is_object() && tavviSame(tavviAt(entry, "number"), number) &&
                tavviAt(entry, "script") == text)
                return;
        }
    }
    Json entry = Json::object();
    entry["number"] = number;
    entry["title"] = title;
    entry["script"] = script;
    entry["created"] = tavviNow();
    // The list is read as its maps and written anew, newest first; it grows in place, since
    // a book replaces up to a hundred long scripts one after another.
    Json &versions = webDetails["scriptVersions"];
    if (!versions.is_array())
        versions = Json::array();
    // Entries that are not objects are dropped here, so the list holds only objects once the new
    // entry is in.
    versions.erase(std::remove_if(versions.begin(),
                                  versions.end(),
                                  [](const Json &old) { return !old.is_object(); }),
                   versions.end());
    versions.insert(versions.begin(), std::move(entry));
}
