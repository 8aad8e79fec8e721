/*
 * Supplies the placeholder model and decides from a model's fields alone whether it reads
 * pictures.
 */
#include "features/developer/guide/developer_docs_guide_model.h"

using namespace Qt::StringLiterals;

DeveloperDocsGuideModel DeveloperDocsGuideModel::fallback()
{
    return {
        u"fallback-example"_s, u"your-model-id"_s, u"your-model-id"_s, u"KESTRIN"_s, u"chat"_s, 0};
}

bool DeveloperDocsGuideModel::supportsVision() const
{
    // Type and provider must match exactly, case included; only the name is searched regardless of
    // case.
    return type == u"chat" && provider == u"AWS Bedrock" &&
           (name.contains(u"claude"_s, Qt::CaseInsensitive) ||
            name.contains(u"nova"_s, Qt::CaseInsensitive));
}
