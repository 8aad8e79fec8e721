// Runs a turn on a project of 5,000 files whose fake agent edits one line in 500 files, then in
// all 5,000, and prints the engine's own cost per changed file on git's captured output
// (numstat split, patch read, review built; goal: at 5,000 within 1.5 times that at 500),
// with the whole run's time beside it.

#include "core/app_clock.h"
#include "core/json.h"
#include "features/dev_agent/engine/development_review.h"
#include "features/dev_agent/engine/development_run_cancellation.h"
#include "features/dev_agent/engine/local_development_project.h"
#include "features/dev_agent/fake_agent.h"
#include "support/await_task.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

using Clock = std::chrono::steady_clock;
// Also the number of files edited in the larger run, so that run changes the whole project.
constexpr int kFiles = 5000;

double seconds(Clock::duration duration)
{
    return std::chrono::duration<double>(duration).count();
}

// The median time of building a review from the captured output, over enough passes.
double engineSeconds(const QString &numstat, const QString &patchFile)
{
    std::vector<double> passes;
    const Clock::time_point begin = Clock::now();
    // Runs on until both conditions are met: at least five passes and at least 800 ms. Quick
    // builds thus get many samples, while slow ones still get five.
    while (passes.size() < 5 || Clock::now() - begin < std::chrono::milliseconds(800)) {
        // The timed span includes opening and reading the patch from disk, not just parsing.
        const Clock::time_point start = Clock::now();
        const QList<DevelopmentFileChange> changes = DevelopmentReview::parseNumstat(numstat);
        QFile patch(patchFile);
        // Returns a negative time, which stays negative when divided by the file count, so the
        // check in main still catches it.
        if (!patch.open(QIODevice::ReadOnly))
            return -1;
        const auto review = std::make_shared<DevelopmentReview>(DevelopmentReview::Parts{
            .patchFile = patchFile, .patchBytes = patch.readAll(), .changes = changes});
        // An empty change list means there was nothing to build from, so its time would say
        // nothing about the cost per file.
        if (review->changes().isEmpty())
            return -1;
        passes.push_back(seconds(Clock::now() - start));
    }
    std::sort(passes.begin(), passes.end());
    // For an even count this is the upper of the two middle values: of six passes, the fourth.
    return passes[passes.size() / 2];
}

// Times are in seconds. A per-file cost left at zero tells main that the run gave no review.
struct Figure
{
    double run = 0;
    double perFile = 0;
    qsizetype patchBytes = 0;
};

// Lets the fake agent edit the first files of the project, times the whole run, then times the
// review-building step alone on the patch that run left behind. The content must differ from what
// the files hold, or there would be no change to review.
Figure measure(const QString &projectPath, FakeAgent &fake, int edited, const QString &content)
{
    Json files = Json::array();
    for (int i = 0; i < edited; ++i) {
        // These names must match the ones main gives the project files, f0 onwards.
        const std::string path = "f" + std::to_string(i);
        files.push_back(Json{{"op", "change"}, {"path", path}, {"content", content}});
    }
    fake.setScenario(
        {{"files", files}, {"output", Json::array({Json{{"out", {{"type", "turn.completed"}}}}})}});
    const LocalDevelopmentProject project = awaitTask(LocalDevelopmentProject::open(projectPath));
    LocalDevelopmentProject::Turn turn;
    turn.task = u"Edit"_s;
    turn.application = QProcessEnvironment();
    // Holds the fake agent by reference, so the fake has to outlive the run; it does, as the run
    // is awaited below before this function returns.
    turn.prepareAgent = [&fake](QString) -> QCoro::Task<DevelopmentAgent> {
        co_return fake.agent();
    };
    const DevelopmentRunCancellation cancellation;
    const Clock::time_point start = Clock::now();
    const std::shared_ptr<DevelopmentReview> review =
        awaitTask(project.run(std::move(turn), cancellation, AppClock::system()), 600000);
    Figure figure;
    figure.run = seconds(Clock::now() - start);
    // Without a review there is no patch to measure, so the figure goes back with only the run
    // time set.
    if (!review) {
        std::printf("no proposal for %d edited files\n", edited);
        return figure;
    }
    // git's numstat of the same patch, captured once.
    QProcess git;
    // Inside a repository git would count only the paths below its working directory.
    git.setWorkingDirectory(review->directory());
    // With --numstat git only reports the counts and leaves the files alone. The -z option ends
    // records with a NUL byte and leaves unusual path names unquoted.
    git.start(u"git"_s, {u"apply"_s, u"--numstat"_s, u"-z"_s, review->patchFile()});
    git.waitForFinished(60000);
    const QString numstat = QString::fromUtf8(git.readAllStandardOutput());
    if (numstat.isEmpty())
        std::printf("git apply --numstat: %s\n", git.readAllStandardError().constData());
    // Divides the time of a whole build by the edited files: 5 ms for 500 files is 10 us each.
    figure.perFile = engineSeconds(numstat, review->patchFile()) / edited;
    figure.patchBytes = review->patchBytes().size();
    // Comes last because git and the timed passes above still need the review's patch file and
    // directory.
    awaitTask(review->discard());
    return figure;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    QTemporaryDir dir;
    const QString projectPath = dir.filePath(u"project"_s);
    QDir().mkpath(projectPath);
    // Each file holds the single line "a", so an edit is a one-line replacement. The file object
    // closes at the end of each turn of the loop, which writes out its buffer and keeps only one
    // file open at a time.
    for (int i = 0; i < kFiles; ++i) {
        QFile file(projectPath + u"/f"_s + QString::number(i));
        if (!file.open(QIODevice::WriteOnly))
            return 1;
        file.write("a\n");
    }
    FakeAgent fake(dir.filePath(u"agent"_s));
    // Checked before the runs, so a missing Node.js is reported plainly and not as a run without a
    // proposal.
    if (FakeAgent::node().isEmpty()) {
        std::printf("Node.js is needed for the fake agent\n");
        return 1;
    }
    // The two runs write different text, and both differ from the starting "a", so neither one's
    // edits can match the original content or the other's.
    const Figure few = measure(projectPath, fake, 500, u"b\n"_s);
    const Figure all = measure(projectPath, fake, kFiles, u"c\n"_s);
    // Catches both failure marks, the zero of a run without a review and the negative time of a
    // failed build, before the ratio divides by them.
    if (few.perFile <= 0 || all.perFile <= 0) {
        std::printf("a run gave no proposal\n");
        return 1;
    }
    std::printf("500 files changed: engine %.2f us/file, patch %lld bytes, whole run %.2f s\n",
                few.perFile * 1e6,
                static_cast<long long>(few.patchBytes),
                few.run);
    std::printf("5,000 files changed: engine %.2f us/file, patch %lld bytes, whole run %.2f s\n",
                all.perFile * 1e6,
                static_cast<long long>(all.patchBytes),
                all.run);
    // The verdict is only printed: a missed goal still ends with exit code 0, unlike a run that
    // failed.
    const double ratio = all.perFile / few.perFile;
    std::printf("per file at 5,000 / at 500: %.2f (goal <= 1.5) %s\n",
                ratio,
                ratio <= 1.5 ? "ok" : "MISSED");
    return 0;
}
