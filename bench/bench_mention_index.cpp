// Indexes folder trees of 20,000 and 200,000 entries for the "@" menu the way the page does,
// in slices of AiDevelopmentPageState::kMentionWalkSlice children with the event loop running
// between them, and prints the longest slice (the longest stall of the event loop; goal: about
// the same for both sizes) and the time to rank the index after a keystroke (goal: at 200,000
// within 12 times that at 20,000). Medians of five walks and of 55 rankings per query.

#include "features/dev_agent/page/ai_development_page_state.h"
#include "features/dev_agent/page/attachment_mention.h"
#include "features/dev_agent/page/mention_path_index.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kFilesPerFolder = 99;
constexpr int kPasses = 5;
constexpr int kKeystrokes = 11;

double milliseconds(Clock::duration duration)
{
    return std::chrono::duration<double, std::milli>(duration).count();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Folders of 99 files each, every folder inside the one ten before it, so the tree is deep
// as well as wide.
void makeTree(const QString &root, int entries)
{
    QStringList folders{root};
    int made = 0;
    for (int folder = 0; made < entries; ++folder) {
        const QString parent = folders.at(folder / 10);
        const QString path = parent + u"/dir-%1"_s.arg(folder);
        QDir().mkdir(path);
        folders.append(path);
        ++made;
        for (int file = 0; file < kFilesPerFolder && made < entries; ++file, ++made) {
            QFile out(path + u"/file-%1.txt"_s.arg(file));
            if (!out.open(QIODevice::WriteOnly))
                qFatal("could not write the tree");
        }
    }
}

struct Figures
{
    qsizetype entries = 0;
    double longestSlice = 0;
    double walk = 0;
    double rankBroad = 0;
    double rankNarrow = 0;
};

Figures measure(const QString &root)
{
    std::vector<double> slices;
    std::vector<double> walks;
    std::vector<double> broad;
    std::vector<double> narrow;
    Figures figures;
    for (int pass = 0; pass < kPasses; ++pass) {
        MentionPathIndex index(root, []() { return true; });
        double longest = 0;
        const Clock::time_point started = Clock::now();
        MentionPathIndex::Progress progress = MentionPathIndex::Progress::more;
        while (progress == MentionPathIndex::Progress::more) {
            const Clock::time_point begin = Clock::now();
            progress = index.step(AiDevelopmentPageState::kMentionWalkSlice);
            longest = std::max(longest, milliseconds(Clock::now() - begin));
            // What runs between two slices on the page's loop.
            QCoreApplication::processEvents();
        }
        walks.push_back(milliseconds(Clock::now() - started));
        slices.push_back(longest);

        AttachmentMention mention(nullptr, 0);
        mention.paths = index.takeEntries();
        figures.entries = static_cast<qsizetype>(mention.paths->size());
        // Every file matches "file": the partial sort sees the whole index. Each keystroke
        // ranks the index the one before it ranked.
        for (const auto &[query, into] :
             {std::pair{u"file"_s, &broad}, std::pair{u"dir-17/file-4"_s, &narrow}}) {
            for (int keystroke = 0; keystroke < kKeystrokes; ++keystroke) {
                mention.query = query;
                const Clock::time_point begin = Clock::now();
                mention.updateMatches();
                into->push_back(milliseconds(Clock::now() - begin));
                if (mention.matches.isEmpty())
                    qFatal("the query found nothing");
            }
        }
    }
    figures.longestSlice = median(slices);
    figures.walk = median(walks);
    figures.rankBroad = median(broad);
    figures.rankNarrow = median(narrow);
    return figures;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::printf("%10s %14s %10s %14s %14s\n",
                "entries",
                "longest slice",
                "walk",
                "rank \"file\"",
                "rank narrow");
    std::vector<Figures> all;
    for (const int entries : {20000, 200000}) {
        QTemporaryDir directory;
        makeTree(directory.path(), entries);
        const Figures figures = measure(directory.path());
        all.push_back(figures);
        std::printf("%10lld %11.3f ms %7.1f ms %11.3f ms %11.3f ms\n",
                    static_cast<long long>(figures.entries),
                    figures.longestSlice,
                    figures.walk,
                    figures.rankBroad,
                    figures.rankNarrow);
    }
    std::printf("longest slice 200k/20k: %.2fx (goal: about 1x)\n",
                all[1].longestSlice / all[0].longestSlice);
    std::printf("ranking 200k/20k: %.2fx broad, %.2fx narrow (goal: within 12x)\n",
                all[1].rankBroad / all[0].rankBroad,
                all[1].rankNarrow / all[0].rankNarrow);
    return 0;
}
