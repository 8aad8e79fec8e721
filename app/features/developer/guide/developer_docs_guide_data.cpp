/*
 * Carries a choice over to the present list by the model's name, not its id; the copy returned
 * holds the list's values, not those passed in.
 */
#include "features/developer/guide/developer_docs_guide_data.h"

std::optional<DeveloperDocsGuideModel>
DeveloperDocsGuideData::selectedFor(const std::optional<DeveloperDocsGuideModel> &selected) const
{
    if (models.isEmpty())
        return std::nullopt;
    if (selected) {
        for (const DeveloperDocsGuideModel &model : models) {
            if (model.name == selected->name)
                return model;
        }
    }
    return models.first();
}
