#pragma once

#include "core/json.h"

#include <QString>
#include <QStringList>

#include <optional>

// What the service recognised in one photo. Every text is trimmed and never empty when
// present; lists hold only such texts.
struct ObjectRecognitionResult
{
    QString title;
    QString summary;
    std::optional<QString> category;
    std::optional<QString> brand;
    std::optional<QString> model;
    QStringList colors;
    QStringList materials;
    QStringList visibleText;
    std::optional<QString> barcode;
    std::optional<QString> condition;
    QStringList possibleUses;
    QStringList uncertainties;

    // Throws FormatException "Object recognition result is incomplete." without a usable
    // title or summary; mistyped optional members count as absent.
    static ObjectRecognitionResult fromJson(const Json &json);
};
