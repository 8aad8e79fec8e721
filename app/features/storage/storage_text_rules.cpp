/*
 * Cleans typed or derived texts with regular expressions.
 */
#include "features/storage/storage_text_rules.h"

#include <QRegularExpression>
#include <QSet>

using namespace Qt::StringLiterals;

namespace StorageTextRules {

QString safeFilename(const QString &name)
{
    static const QRegularExpression kReserved(uR"([\\/:*?"<>|]+)"_s);
    QString safe = name;
    // A run becomes one dash: "a<>b: c" gives "a-b- c".
    safe.replace(kReserved, u"-"_s);
    safe = safe.trimmed();
    // A name of only reserved characters gives "-"; the fallback is for blank ones.
    return safe.isEmpty() ? u"artifact"_s : safe;
}

QStringList parseTags(const QString &text)
{
    static const QRegularExpression kSeparators(u"[,\uFF0C\n]"_s);
    constexpr qsizetype kMaxTags = 50;
    QStringList tags;
    QSet<QString> seen;
    for (const QString &piece : text.split(kSeparators)) {
        const QString tag = piece.trimmed();
        // Skipped pieces do not count towards the limit: "a, ,a,b" gives "a" and "b".
        if (tag.isEmpty() || seen.contains(tag))
            continue;
        seen.insert(tag);
        tags.append(tag);
        if (tags.size() == kMaxTags)
            break;
    }
    return tags;
}

} // namespace StorageTextRules
