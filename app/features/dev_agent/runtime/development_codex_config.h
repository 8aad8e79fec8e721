#pragma once

#include <QString>
#include <QStringList>

// The "-c" settings that point Codex at the service's gateway, each value written as JSON:
// nine pairs of "-c" and key=value. Authentication is the credential script run by Node.js.
QStringList developmentCodexConfigArguments(const QString &model,
                                            const QString &catalogPath,
                                            const QString &origin,
                                            const QString &node,
                                            const QString &credential);
