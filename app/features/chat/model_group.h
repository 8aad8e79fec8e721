#pragma once

#include "features/chat/chat_model_info.h"

#include <QList>
#include <QString>

// One section of the model picker: the models of one category, in catalogue order.
struct ModelGroup
{
    QString category;
    QList<ChatModelInfo> models;

    bool operator==(const ModelGroup &) const = default;
};

// The known categories first, in their fixed order, then the others in order of first
// appearance; no group is empty.
QList<ModelGroup> groupModels(const QList<ChatModelInfo> &models);
