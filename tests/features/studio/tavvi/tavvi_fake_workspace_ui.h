#pragma once

#include "features/studio/tavvi/tavvi_workspace_ui.h"

#include "core/cancel_token.h"
#include "core/reporting/reported_content_controller.h"

#include "support/manual_clock.h"

#include <QList>
#include <QPointer>
#include <QStringList>

#include <chrono>
#include <stdexcept>

// Answers every question with the next prepared answer (true once they run out) and keeps
// what it was asked and shown. A report is submitted unless told otherwise, and then hides
// its keys in the controller given, as the report flow does.
class TavviFakeUi final : public TavviWorkspaceUi
{
public:
    QCoro::Task<bool> confirm(QString title, QString body, QString, QString confirmLabel) override
    {
        questions.append(title);
        bodies.append(body);
        confirmLabels.append(confirmLabel);
        if (clock && delay > std::chrono::milliseconds(0)) {
            QCoro::Task<> pause = clock->wait(delay, CancelToken::create());
            co_await std::move(pause);
        }
        co_return answers.isEmpty() ? true : answers.takeFirst();
    }
    void showInfo(QString message) override { infos.append(message); }
    void showError(QString message) override
    {
        errors.append(message);
        if (toastFails)
            throw std::runtime_error("no overlay");
    }
    QCoro::Task<bool> report(ContentReportTarget target, QString description) override
    {
        reports.append(target);
        reportDescriptions.append(description);
        if (duringReport)
            duringReport();
        const bool submitted = reportAnswers.isEmpty() ? true : reportAnswers.takeFirst();
        if (submitted && reported) {
            QCoro::Task<> hiding = reported->hide(target.visibilityKeys());
            co_await std::move(hiding);
        }
        co_return submitted;
    }

    QList<bool> answers;
    QStringList questions;
    QStringList bodies;
    QStringList confirmLabels;
    QStringList errors;
    QStringList infos;
    QList<bool> reportAnswers;
    QList<ContentReportTarget> reports;
    QStringList reportDescriptions;
    // Where a submitted report hides its keys.
    QPointer<ReportedContentController> reported;
    // Runs while the report dialog is open.
    std::function<void()> duringReport;
    // The dialog stays open this long on the clock.
    ManualClock *clock = nullptr;
    std::chrono::milliseconds delay{0};
    bool toastFails = false;
};
