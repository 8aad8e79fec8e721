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

using namespace Qt::StringLiterals;

namespace {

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
    view->viewport()->repaint();
    figures.firstPaintMs = double(timer.nsecsElapsed()) / 1e6;
    figures.entries = view->entryCount();

    constexpr int kSteps = 40;
    timer.restart();
    for (int step = 0; step < kSteps; ++step) {
        view->verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
        view->viewport()->repaint();
    }
    figures.pageStepMs = double(timer.nsecsElapsed()) / 1e6 / kSteps;
    return figures;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir root;
    // Once to warm fonts and caches.
    measure(50, root.path());
    Figures small;
    Figures large;
    small.firstPaintMs = large.firstPaintMs = 1e9;
    small.pageStepMs = large.pageStepMs = 1e9;
    for (int round = 0; round < 3; ++round) {
        const Figures a = measure(500, root.path());
        const Figures b = measure(5000, root.path());
        small = {std::min(small.firstPaintMs, a.firstPaintMs),
                 std::min(small.pageStepMs, a.pageStepMs),
                 a.bytes,
                 a.entries};
        large = {std::min(large.firstPaintMs, b.firstPaintMs),
                 std::min(large.pageStepMs, b.pageStepMs),
                 b.bytes,
                 b.entries};
    }
    std::printf(
        "diff of 500 files: %d entries, %lld bytes, first paint %.2f ms, page step %.3f ms\n",
        small.entries,
        static_cast<long long>(small.bytes),
        small.firstPaintMs,
        small.pageStepMs);
    std::printf("diff of 5000 files: %d entries, %lld bytes, first paint %.2f ms, page step %.3f "
                "ms\n",
                large.entries,
                static_cast<long long>(large.bytes),
                large.firstPaintMs,
                large.pageStepMs);
    std::printf("ratios: first paint %.2fx, page step %.2fx\n",
                large.firstPaintMs / small.firstPaintMs,
                large.pageStepMs / small.pageStepMs);
    return 0;
}
