#include "features/studio/tavvi/tavvi_content_reporting.h"

#include "core/api/encode_path_segment.h"

#include <QCryptographicHash>
#include <QList>

#include <algorithm>
#include <cmath>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

Json optionalText(const std::optional<QString> &text)
{
    return text ? Json(text->toStdString()) : Json(nullptr);
}

QString surfaceOf(const QString &kind)
{
    if (kind == u"image")
        return u"image_result"_s;
    if (kind == u"export")
        return u"studio_film"_s;
    return u"video_result"_s;
}

QString textSurfaceOf(const QString &kind)
{
    if (kind == u"script")
        return u"studio_script"_s;
    if (kind == u"character" || kind == u"scene")
        return u"studio_assets"_s;
    if (kind == u"shot")
        return u"studio_storyboard"_s;
    return u"studio_film"_s;
}

} // namespace

Json tavviReportValue(const Json &value)
{
    if (value.is_object()) {
        QList<std::pair<QString, const Json *>> entries;
        entries.reserve(qsizetype(value.size()));
        for (auto entry = value.begin(); entry != value.end(); ++entry)
            entries.append({QString::fromStdString(entry.key()), &entry.value()});
        std::stable_sort(entries.begin(), entries.end(), [](const auto &a, const auto &b) {
            return a.first < b.first;
        });
        Json sorted = Json::object();
        for (const auto &[key, entry] : std::as_const(entries))
            sorted[key.toStdString()] = tavviReportValue(*entry);
        return sorted;
    }
    if (value.is_array()) {
        Json items = Json::array();
        for (const Json &item : value)
            items.push_back(tavviReportValue(item));
        return items;
    }
    if (value.is_number_float()) {
        const double number = value.get<double>();
        if (std::isnan(number))
            return "NaN";
        if (std::isinf(number))
            return number > 0 ? "Infinity" : "-Infinity";
    }
    return value;
}

QByteArray tavviReportJson(const Json &value)
{
    return toJsonBytes(value);
}

ContentReportTarget
tavviReportTarget(const QString &orgId, const QString &projectId, const TavviJob &job)
{
    Json content = Json::object();
    content["source"] = "tavvi";
    content["projectId"] = projectId.toStdString();
    content["jobId"] = job.id.toStdString();
    content["kind"] = job.kind.toStdString();
    content["shotId"] = job.shotId ? Json(*job.shotId) : Json(nullptr);
    content["inputShot"] = tavviReportValue(job.inputShot);
    content["inputShots"] = tavviReportValue(job.inputShots);
    content["sourceJobId"] = optionalText(job.sourceJobId);
    content["result"] = tavviReportValue(job.result);
    content["mediaPath"] = (u"/api/studio/tavvi/projects/"_s + encodePathSegment(projectId) +
                            u"/jobs/"_s + encodePathSegment(job.id) + u"/video"_s)
                               .toStdString();
    ContentReportTarget target;
    target.surface = surfaceOf(job.kind);
    target.reference = u"tavvi:"_s + projectId + u':' + job.id;
    target.content = QString::fromUtf8(tavviReportJson(content)).toStdString();
    target.extraVisibilityKeys = {u"tavvi-job:"_s + orgId + u':' + projectId + u':' + job.id};
    return target;
}

QString tavviReportDigest(const Json &value)
{
    return QString::fromLatin1(QCryptographicHash::hash(tavviReportJson(tavviReportValue(value)),
                                                        QCryptographicHash::Sha256)
                                   .toHex());
}

ContentReportTarget tavviTextReportTarget(const QString &orgId,
                                          const QString &projectId,
                                          const QString &kind,
                                          const Json &value,
                                          qint64 projectVersion,
                                          const std::optional<QString> &sourceJobId)
{
    const QString itemId =
        kind + u':' + sourceJobId.value_or(u"document"_s) + u':' + tavviReportDigest(value);
    Json content = Json::object();
    content["source"] = "tavvi";
    content["projectId"] = projectId.toStdString();
    content["projectVersion"] = projectVersion;
    content["kind"] = kind.toStdString();
    content["sourceJobId"] = optionalText(sourceJobId);
    content["content"] = tavviReportValue(value);
    ContentReportTarget target;
    target.surface = textSurfaceOf(kind);
    target.reference = u"tavvi:"_s + projectId + u':' + itemId;
    target.content = QString::fromUtf8(tavviReportJson(content)).toStdString();
    target.extraVisibilityKeys = {u"tavvi-text:"_s + orgId + u':' + projectId + u':' + itemId};
    return target;
}
