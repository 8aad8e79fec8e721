#pragma once

#include <QString>

// The folder of one account scope below the agent's data tree: the API base URL, the user id
// and the organisation id, each URI-component encoded, joined by "/" (always three levels).
// A component "." or ".." is written "%2E" / "%2E%2E": encoding leaves points alone, and such
// a component would name another scope or a folder above.
QString developmentRuntimeScope(const QString &apiBaseUrl,
                                const QString &userId,
                                const QString &organizationId);
