// The review's diff view: a patch of 500 files and of 5,000 files (about 30,000 lines, under
// 1 MiB): time to the first paint, and one page-down step with its paint.
#include "core/theme/theme_scope.h"
#include "features/dev_agent/engine/development_review.h"
#include "features/dev_agent/view/development_diff_view.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Each file adds six patch lines that replace one line with another, so 5,000 files make 30,000
// lines. The change list is built in the same loop, and its path and its counts of one added and
// one removed line have to agree with the patch text.
std::shared_ptr<DevelopmentReview> reviewOf(int files, const QString &root)
{
    QByteArray patch;
    QList<DevelopmentFileChange> changes;
    for (int index = 0; index < files; ++index) {
        const QByteArray name = "src/module_" + QByteArray::number(index) + ".cpp";
        patch += "diff --git a/" + name + " b/" + name + "\n--- a/" + name + "\n+++ b/" + name +
                 "\n@@ -1 +1 @@\n-int value = 1;\n+int value = 2;\n";
        changes.append({.path = QString::fromUtf8(name), .added = 1, .removed = 1});
    }
    return std::make_shared<DevelopmentReview>(DevelopmentReview::Parts{
        .projectPath = root, .directory = root, .patchBytes = patch, .changes = changes});
}

struct Figures
{
    double firstPaintMs = 0;
    double pageStepMs = 0;
    qsizetype bytes = 0;
    int entries = 0;
};

// Shows the empty view and builds the review before timing starts, so the first figure covers only
// handing over the review and painting it. The page steps then run on the same view and continue
// from its opening position.
Figures measure(int files, const QString &root)
{
    ThemeScope window;
    auto *view = new DevelopmentDiffView;
    window.setChild(view);
    window.resize(900, 420);
    window.show();
    QApplication::processEvents();
    const std::shared_ptr<DevelopmentReview> review = reviewOf(files, root);
    Figures figures;
    figures.bytes = review->patchBytes().size();

    QElapsedTimer timer;
    timer.start();
    view->setReview(review);
    // Paints synchronously; without it the timer would stop before the view had drawn the review.
    view->viewport()->repaint();
    figures.firstPaintMs = double(timer.nsecsElapsed()) / 1e6;
    figures.entries = view->entryCount();

    constexpr int kSteps = 40;
    // Restarting here keeps the entry count out of the scrolling time.
    timer.restart();
    for (int step = 0; step < kSteps; ++step) {
        // Moves by the bar's own page step and stops at its maximum, like a click in the bar's
        // trough.
        view->verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
        view->viewport()->repaint();
    }
    // The mean of the forty steps, not the time of a single one.
    figures.pageStepMs = double(timer.nsecsElapsed()) / 1e6 / kSteps;
    return figures;
}

// Takes its values by copy, so sorting leaves the caller's list in order. With nine rounds it
// returns index 4, the fifth smallest, which a few slow rounds can't shift much. An empty list
// makes at() throw.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

} // namespace

int main(int argc, char **argv)
{
    // The platform is chosen when the application object is constructed, so this must come before
    // it.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir root;
    // Once to warm fonts and caches.
    measure(50, root.path());
    constexpr int kRounds = 9;
    std::vector<double> smallPaint, smallStep, largePaint, largeStep;
    Figures small;
    Figures large;
    // The two sizes take turns within each round, so a slow spell of the machine tends to fall on
    // both and disturbs their ratio less.
    for (int round = 0; round < kRounds; ++round) {
        // Each round overwrites these; after the loop only their entry and byte counts are used,
        // while the times come from the medians.
        small = measure(500, root.path());
        large = measure(5000, root.path());
        smallPaint.push_back(small.firstPaintMs);
        smallStep.push_back(small.pageStepMs);
        largePaint.push_back(large.firstPaintMs);
        largeStep.push_back(large.pageStepMs);
    }
    const double paint500 = median(smallPaint);
    const double step500 = median(smallStep);
    const double paint5000 = median(largePaint);
    const double step5000 = median(largeStep);
    std::printf("medians of %d rounds\n", kRounds);
    std::printf(
        "diff of 500 files: %d entries, %lld bytes, first paint %.2f ms, page step %.3f ms\n",
        small.entries,
        static_cast<long long>(small.bytes),
        paint500,
        step500);
    std::printf("diff of 5000 files: %d entries, %lld bytes, first paint %.2f ms, page step %.3f "
                "ms\n",
                large.entries,
                static_cast<long long>(large.bytes),
                paint5000,
                step5000);
    std::printf(
        "ratios: first paint %.2fx, page step %.2fx\n", paint5000 / paint500, step5000 / step500);
    return 0;
}
