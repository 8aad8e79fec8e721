#include "platform/controls/normalize_assistant_brand.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

QString normalizeAssistantBrand(const QString &text)
{
    // Built once, on first use: a plain case-insensitive match and nothing more.
    static const QRegularExpression codeName(u"vantle"_s,
                                             QRegularExpression::CaseInsensitiveOption);
    QString result = text;
    return result.replace(codeName, u"Kestrin"_s);
}
