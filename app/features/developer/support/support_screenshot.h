#pragma once

#include <QByteArray>
#include <QString>

// A screenshot ready for upload, made only by prepareSupportScreenshot.
struct SupportScreenshot
{
    QString name;
    QString mimeType;
    QByteArray bytes;

    bool operator==(const SupportScreenshot &) const = default;
};
