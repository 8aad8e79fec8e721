#pragma once

class LaunchPlaceholder;
class QWidget;

// For bench/startup_bench.sh, when KESTRIN_REPORT_FIRST_FRAME is set: wall-clock times on
// stderr of the placeholder's first frame ("first-frame"), of the library's start, which
// starts the launch animation's minimum ("library-started"), and of the first paint of the
// signed-in chat home ("home-painted"), in microseconds since the epoch.
namespace StartupReport {

bool isEnabled();
void watchFirstFrame(LaunchPlaceholder *placeholder);
void markLibraryStarted();
void watchHome();

} // namespace StartupReport
