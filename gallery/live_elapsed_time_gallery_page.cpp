/*
 * Shows how LiveElapsedTime words a range of durations. Each grid row has the raw number of
 * seconds on the left and the widget's text on the right, set inside the sentence the chat uses
 * for a run.
 */
#include "gallery_registry.h"

#include "core/strings/app_strings_scope.h"
#include "core/theme/vantle_tokens.h"
#include "platform/controls/app_viewport.h"
#include "platform/controls/live_elapsed_time.h"

#include <QGridLayout>
#include <QLabel>

using namespace Qt::StringLiterals;
using namespace VantleToken;

namespace {

QWidget *buildPage(QWidget *parent)
{
    const bool chinese = strings(parent).isChinese();
    // Chosen around the unit boundaries: a negative value, a few seconds, exactly one minute, 1
    // min 5 s, exactly one hour, 3725 as 1 h 2 min 5 s, and 90061 as one day, one hour, one minute
    // and one second.
    const qint64 samples[] = {-4, 5, 60, 65, 3600, 3725, 90061};

    auto *content = new QWidget;
    auto *layout = new QGridLayout(content);
    layout->setContentsMargins(kPaddingXl, kPaddingXl, kPaddingXl, kPaddingXl);
    layout->setHorizontalSpacing(kPaddingXl);
    layout->setVerticalSpacing(kPaddingS);
    int row = 0;
    // Each widget's time source captures its own copy of seconds and returns the same number on
    // every call, so the text does not depend on when the picture is taken.
    for (const qint64 seconds : samples) {
        auto *caption = new QLabel((chinese ? u"%1 秒"_s : u"%1 seconds"_s).arg(seconds), content);
        caption->setProperty("tone", u"muted"_s);
        layout->addWidget(caption, row, 0);
        // As the chat's run line uses it: the text inside a sentence of the table.
        auto *elapsed =
            new LiveElapsedTime([seconds] { return seconds; },
                                [content](const QString &text) {
                                    // The widget supplies only the formatted time; the sentence
                                    // around it comes from the string table of the surrounding
                                    // scope.
                                    return new QLabel(strings(content).chatRunElapsed(text));
                                },
                                content);
        layout->addWidget(elapsed, row, 1);
        ++row;
    }
    return new AppViewport(content, parent);
}

const bool kRegistered = registerGalleryPage(u"live-elapsed-time"_s, buildPage);

} // namespace
