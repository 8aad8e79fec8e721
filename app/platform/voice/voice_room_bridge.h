#pragma once

#include <QJsonObject>
#include <QObject>

// The page script's way back to the session, over the page's web channel: one JSON event a
// call.
class VoiceRoomBridge : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    Q_INVOKABLE void post(const QString &event);

Q_SIGNALS:
    void posted(const QJsonObject &event);
};
