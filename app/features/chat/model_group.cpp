/*
 * Sorts a flat list of models into sections by category, known categories first. One helper
 * collects a category's models and notes it as handled; the first pass runs it over the fixed
 * list, the second over categories met in the models.
 */
#include "features/chat/model_group.h"

#include <QSet>

using namespace Qt::StringLiterals;

QList<ModelGroup> groupModels(const QList<ChatModelInfo> &models)
{
    static const QStringList known = {
        u"general"_s, u"coding"_s, u"image"_s, u"video"_s, u"audio"_s, u"embedding"_s};
    QList<ModelGroup> groups;
    QSet<QString> grouped;
    const auto addGroup = [&](const QString &category) {
        ModelGroup group{category, {}};
        for (const ChatModelInfo &model : models) {
            if (model.category == category)
                group.models.append(model);
        }
        // Noted even when the group is empty and dropped, so the second pass takes up each
        // remaining category once. Models of categories x, coding, general, x give general, coding
        // and then x with two models.
        grouped.insert(category);
        if (!group.models.isEmpty())
            groups.append(group);
    };
    for (const QString &category : known)
        addGroup(category);
    for (const ChatModelInfo &model : models) {
        if (!grouped.contains(model.category))
            addGroup(model.category);
    }
    return groups;
}
