#pragma once

#include "features/studio/shared/tavvi/tavvi_job.h"

#include "core/json.h"
#include "core/reporting/content_report_target.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// What the short-drama studio hands to content reporting. Hidden keys persist on the
// service, so the text that is hashed must come out the same in every version of the client:
// every content goes through tavviReportValue and tavviReportJson.

// value with every map's keys in ascending UTF-16 code-unit order (QString order, which a
// byte sort of the UTF-8 keys differs from above U+FFFF) and every non-finite number as the
// text "NaN", "Infinity" or "-Infinity"; everything else unchanged.
Json tavviReportValue(const Json &value);

// The one compact serializer of report contents: no white space, the keys as they stand.
QByteArray tavviReportJson(const Json &value);

// The report target of a job's media, for the organisation of the studio session.
ContentReportTarget
tavviReportTarget(const QString &orgId, const QString &projectId, const TavviJob &job);

// SHA-256, in lower-case hexadecimal, of the compact JSON text of tavviReportValue(value).
QString tavviReportDigest(const Json &value);

// The report target of a text item of the project document (a script, a character, a scene,
// a shot or a caption), named by the job that produced it when there is one.
ContentReportTarget tavviTextReportTarget(const QString &orgId,
                                          const QString &projectId,
                                          const QString &kind,
                                          const Json &value,
                                          qint64 projectVersion,
                                          const std::optional<QString> &sourceJobId);

// The report target of a storyboard shot of an episode version, with the media jobs shown
// for it: reporting it hides those jobs too, by their own keys.
ContentReportTarget tavviShotReportTarget(const QString &orgId,
                                          const QString &projectId,
                                          const Json &shot,
                                          const QList<TavviJob> &jobs,
                                          qint64 episodeNumber,
                                          const QString &episodeVersionId,
                                          qint64 projectVersion);
