/*
 * Builds the session from the server's answer. Only the organisation id is checked here as
 * required, so an answer without it fails before anything else is read.
 */
#include "features/studio/shared/tavvi/tavvi_session.h"

#include "features/studio/shared/tavvi/tavvi_document.h"
#include "features/studio/shared/tavvi/tavvi_read.h"

TavviSession TavviSession::fromJson(const Json &entry)
{
    TavviSession session;
    session.orgId = TavviRead::requiredText(entry, "orgId");
    // Only the exact text "readonly" sets this; a missing or different role leaves the session
    // writable.
    session.readOnly = tavviAt(entry, "role") == Json("readonly");
    const Json catalogue = tavviMap(tavviAt(entry, "models"));
    for (const char *kind : {"chat", "image", "video", "audio"}) {
        QList<TavviModel> list;
        for (const Json &model : tavviRows(tavviAt(catalogue, kind)))
            list.append(TavviModel::fromJson(model));
        // Each of the four kinds gets an entry, even when its list is empty.
        session.models.insert(QString::fromLatin1(kind), list);
    }
    session.credits = tavviMap(tavviAt(entry, "credits"));
    session.visualStyles = tavviRows(tavviAt(entry, "visualStyles"));
    return session;
}
