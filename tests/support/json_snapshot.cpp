/*
 * Compares a JSON value with the text file kept for it, or rewrites that file in update mode. Both
 * modes share one path and one rendering, so a written file has the same layout as the actual text
 * in a failure message.
 */
#include "json_snapshot.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

using Json = nlohmann::ordered_json;
using namespace Qt::StringLiterals;

namespace {

QByteArray snapshotText(const Json &json)
{
    return QByteArray::fromStdString(json.dump(2)) + '\n';
}

} // namespace

JsonSnapshotResult matchJsonSnapshot(const QString &folder, const QString &name, const Json &actual)
{
    const QString path = QDir(folder).filePath(name + u".json"_s);
    const QByteArray actualText = snapshotText(actual);
    if (qEnvironmentVariableIntValue("KESTRIN_UPDATE_SNAPSHOTS") == 1) {
        QDir().mkpath(folder);
        QSaveFile file(path);
        // QSaveFile replaces the old file only at commit(), so a failed or short write leaves the
        // previous snapshot in place.
        if (!file.open(QIODevice::WriteOnly) || file.write(actualText) != actualText.size() ||
            !file.commit())
            return {false, u"could not write the snapshot "_s + path};
        return {true, {}};
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {false,
                u"no snapshot "_s + path + u" (KESTRIN_UPDATE_SNAPSHOTS=1 writes it); actual:\n"_s +
                    QString::fromUtf8(actualText)};
    }
    const QByteArray expectedText = file.readAll();
    const Json expected = Json::parse(expectedText.toStdString(), nullptr, false);
    // Values are compared after parsing, so spacing in the file is ignored; text that does not
    // parse counts as a difference.
    if (!expected.is_discarded() && expected == actual)
        return {true, {}};
    return {false,
            u"snapshot "_s + path + u" differs\nexpected:\n"_s + QString::fromUtf8(expectedText) +
                u"actual:\n"_s + QString::fromUtf8(actualText)};
}
