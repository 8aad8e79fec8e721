#pragma once

#include <QByteArray>
#include <QString>

// True for the writes that send a user's content to an AI feature of the service, which wait
// for the user's consent to share AI request data before they go out.
bool requiresAiSharingConsent(const QByteArray &method, const QString &path);
