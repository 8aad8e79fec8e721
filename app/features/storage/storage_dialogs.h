#pragma once

#include "features/storage/storage_artifact.h"
#include "features/storage/storage_artifact_details_draft.h"

#include <QCoroTask>
#include <QDate>
#include <QString>
#include <QTime>

#include <optional>

class QWidget;

// The small dialogs of the storage page, opened over context's window (showAppDialog) and
// awaited. Each completes with none when cancelled, dismissed or when the window goes.
namespace StorageDialogs {

constexpr int kMaxTitleLength = 300;
constexpr int kMaxDescriptionLength = 10'000;

// Titled with the action; true only for the destructive button.
QCoro::Task<bool> confirm(QWidget *context, QString message, QString actionLabel);
// The new title, trimmed and never empty; Enter submits.
QCoro::Task<std::optional<QString>> rename(QWidget *context, QString title);
// Title, description, tags and access; "Current organization" is offered when allowed or
// already chosen.
QCoro::Task<std::optional<StorageArtifactDetailsDraft>>
editDetails(QWidget *context, StorageArtifact artifact, bool allowOrganizationScope);

// A day from first to last on a calendar, starting at initial (kept within the range).
QCoro::Task<std::optional<QDate>>
pickDate(QWidget *context, QDate first, QDate last, QDate initial);
// An hour and a minute.
QCoro::Task<std::optional<QTime>> pickTime(QWidget *context, QTime initial);

} // namespace StorageDialogs
