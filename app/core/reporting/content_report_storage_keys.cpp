/*
 * Gathers storage keys by a recursive walk over a JSON value. Walk keeps the keys in the order
 * found, with a set beside them against duplicates, and goes no further once the depth or the
 * count reaches its limit.
 */
#include "core/reporting/content_report_storage_keys.h"

#include "core/reporting/content_report_target.h"

#include <QSet>

namespace {

constexpr int kMaxDepth = 30;

struct Walk
{
    QStringList keys;
    QSet<QString> seen;

    bool full() const { return keys.size() >= ContentReportTarget::kMaxStorageKeys; }

    void add(const QString &key)
    {
        if (!seen.contains(key)) {
            seen.insert(key);
            keys.append(key);
        }
    }

    void visit(const Json &node, int depth)
    {
        // The outermost value has depth 0, so a node at depth 30 is still visited and one at 31 is
        // not.
        if (depth > kMaxDepth || full())
            return;
        if (node.is_object()) {
            for (const auto &[key, value] : node.items()) {
                // An object or array under one of these names is walked like any other value.
                if ((key == "storageKey" || key == "storage_key") && value.is_string())
                    add(utf8Text(value.get_ref<const std::string &>()));
                else
                    visit(value, depth + 1);
            }
        } else if (node.is_array()) {
            for (const Json &element : node)
                visit(element, depth + 1);
        }
    }
};

} // namespace

QStringList contentReportStorageKeys(const Json &value)
{
    Walk walk;
    walk.visit(value, 0);
    // full() is tested only on entering a node, and one object may hold both names: entered with
    // 19 keys, it can leave 21, so the surplus is cut here.
    return walk.keys.mid(0, ContentReportTarget::kMaxStorageKeys);
}
