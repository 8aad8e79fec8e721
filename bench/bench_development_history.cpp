// Saves and reads the history of one project of 50 and of 500 chats of 20 turns, each turn
// with a full activity list (100 entries), and prints the cost per turn
// (goal: at 500 chats within 1.5 times that at 50). A save takes the texts once, into the
// document, and encodes that once on a pool thread.

#include "core/app_clock.h"
#include "features/dev_agent/engine/local_development_project.h"
#include "features/dev_agent/page/development_history_store.h"
#include "features/dev_agent/page/development_turn.h"
#include "features/dev_agent/page/project_chats.h"
#include "features/dev_agent/page/project_workspace.h"
#include "support/await_task.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

using Clock = std::chrono::steady_clock;
// With 500 chats these make 10,000 turns and 1,000,000 recorded activities, all held in memory
// before the first save.
constexpr int kTurns = 20;
constexpr int kActivities = 100;

double seconds(Clock::duration duration)
{
    return std::chrono::duration<double>(duration).count();
}

// Builds finished chats without running an agent: each turn gets its reply and its activities
// directly. Orders 0 to 99 are distinct within a turn, so the records stand for separate
// activities and not for updates of one.
std::shared_ptr<ProjectChats> chatsOf(const LocalDevelopmentProject &project, int count)
{
    auto chats = std::make_shared<ProjectChats>(project);
    // Made once outside the loops. QString shares its data between copies, so passing the same
    // title and details to each record does not in itself duplicate the characters.
    const QString title = QString(40, u't');
    const QString details = QString(60, u'd');
    for (int chat = 0; chat < count; ++chat) {
        auto workspace = std::make_shared<ProjectWorkspace>();
        for (int index = 0; index < kTurns; ++index) {
            auto turn =
                std::make_shared<DevelopmentTurn>(u"Task %1 of chat %2"_s.arg(index).arg(chat),
                                                  QList<DevelopmentAttachment>(),
                                                  DevelopmentAccess::workspaceWrite,
                                                  std::nullopt,
                                                  u"org"_s,
                                                  AppClock::system());
            turn->reply = QString(300, u'r');
            turn->done = true;
            for (int order = 0; order < kActivities; ++order)
                turn->record({.order = order,
                              .kind = DevelopmentActivityKind::command,
                              .title = title,
                              .details = details});
            workspace->turns.append(turn);
        }
        chats->chats.append(workspace);
    }
    return chats;
}

// Times are in seconds per turn. The zero defaults double as the failure mark: a failed
// measurement returns an empty value, and main refuses a save time that is not above zero.
struct Figures
{
    double savePerTurn = 0;
    double readPerTurn = 0;
    qint64 bytes = 0;
};

// Saves and reads the same chats three times and returns the middle time of each, with the size of
// the saved file. Building the chats happens before the first clock reading and is not counted.
Figures measure(const LocalDevelopmentProject &project, const QString &directory, int count)
{
    const std::shared_ptr<ProjectChats> chats = chatsOf(project, count);
    DevelopmentHistoryStore store(directory, AppClock::system());
    // A floating-point count, so the divisions below keep their fractions: 50 chats give 1,000
    // turns and 500 give 10,000.
    const double turns = double(count) * kTurns;
    std::vector<double> saves;
    std::vector<double> reads;
    for (int pass = 0; pass < 3; ++pass) {
        // The snapshot is taken inside the timed span, so the save figure covers gathering the
        // texts as well as waiting for the write to finish.
        const Clock::time_point start = Clock::now();
        const SharedTask<DevelopmentHistoryStore::Outcome> saved =
            store.save(project.path(), DevelopmentHistoryStore::snapshot(*chats));
        // Any outcome but a completed write voids the whole measurement, since its time would not
        // be that of a save.
        if (awaitTask(saved.result(), 120000) != DevelopmentHistoryStore::Outcome::written)
            return {};
        saves.push_back(seconds(Clock::now() - start) / turns);

        // Starts only after the save was awaited, so the read finds a finished file and does not
        // compete with the write.
        const Clock::time_point readStart = Clock::now();
        const std::shared_ptr<ProjectChats> read = store.read(project);
        reads.push_back(seconds(Clock::now() - readStart) / turns);
        // A cheap check that the read brought back the full history; it compares the number of
        // chats, not their contents.
        if (read->chats.size() != count)
            return {};
    }
    std::sort(saves.begin(), saves.end());
    std::sort(reads.begin(), reads.end());
    // After sorting, index 1 of three is the median, which drops both the slowest and the fastest
    // pass.
    return {saves[1], reads[1], QFile(store.fileOf(project.path())).size()};
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    QTemporaryDir folder;
    const LocalDevelopmentProject project = awaitTask(LocalDevelopmentProject::open(folder.path()));
    // Each size has its own directory, so neither measurement reads or replaces the other's file.
    const Figures small = measure(project, folder.filePath(u"h50"_s), 50);
    const Figures large = measure(project, folder.filePath(u"h500"_s), 500);
    // Stops before the ratios below, which would otherwise divide by zero.
    if (small.savePerTurn <= 0 || large.savePerTurn <= 0) {
        std::fprintf(stderr, "a save or read failed\n");
        return 1;
    }
    std::printf("history of 50 chats:  %.1f us save, %.1f us read per turn (%lld bytes)\n",
                small.savePerTurn * 1e6,
                small.readPerTurn * 1e6,
                small.bytes);
    std::printf("history of 500 chats: %.1f us save, %.1f us read per turn (%lld bytes)\n",
                large.savePerTurn * 1e6,
                large.readPerTurn * 1e6,
                large.bytes);
    // Both sides are already per turn, so a cost that grows evenly with the history gives about 1:
    // 10 us against 12 us prints 1.20.
    std::printf("ratio 500/50: save %.2f, read %.2f (goal: within 1.5)\n",
                large.savePerTurn / small.savePerTurn,
                large.readPerTurn / small.readPerTurn);
    return 0;
}
