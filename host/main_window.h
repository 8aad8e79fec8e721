#pragma once

#include "core/theme/vantle_brightness.h"
#include "launch_placeholder.h"

#include <QDeadlineTimer>
#include <QMainWindow>
#include <QPointer>
#include <QTimer>

#include <chrono>

class AppStrings;
class QToolBar;
class WindowControls;
class WindowSizeStore;

// The one window of the program: the library's view under the launch placeholder, a
// toolbar whose only item is the back button, and, once the library draws its own title
// strip, a frameless frame with painted window buttons.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    struct Options
    {
        VantleBrightness brightness = VantleBrightness::Light;
        // Restores and records the size; none keeps the default size.
        WindowSizeStore *sizeStore = nullptr;
        std::chrono::milliseconds placeholderFallback = LaunchPlaceholder::kDefaultFallback;
        // Frameless before the first show, for a library that draws its own title strip:
        // turning frameless later unmaps and maps the shown window again.
        bool framelessFromStart = false;
    };

    explicit MainWindow(const Options &options, QWidget *parent = nullptr);
    ~MainWindow() override;

    // The library's root view, placed under the placeholder.
    void setContent(QWidget *content);

    // None once the placeholder has faded out.
    LaunchPlaceholder *launchPlaceholder() const { return m_placeholder; }
    void dismissLaunchPlaceholder();

    void setDarkAppearance(bool dark);
    // The language of the window buttons' names.
    void setStrings(const AppStrings &strings);

    bool usesPageTitleBar() const { return m_usesPageTitleBar; }
    // One way: removes the toolbar and the system frame.
    void enablePageTitleBar();

    bool showsBackButton() const { return m_showsBackButton; }
    const QString &backButtonLabel() const { return m_backButtonLabel; }
    void setBackButton(const QString &label, bool visible);

    // Hands the window to the window manager while the left button is held.
    void startWindowDrag();

Q_SIGNALS:
    void backRequested();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void createToolBar();
    void restoreSavedSize();
    void ignoreResizesForAWhile();
    void saveSizeAfterUserResize();

    WindowSizeStore *m_sizeStore = nullptr;
    QColor m_background;
    QWidget *m_container = nullptr;
    QWidget *m_content = nullptr;
    QPointer<LaunchPlaceholder> m_placeholder;
    QToolBar *m_toolBar = nullptr;
    WindowControls *m_windowControls = nullptr;
    bool m_usesPageTitleBar = false;
    bool m_showsBackButton = false;
    QString m_backButtonLabel = QStringLiteral("Back");
    bool m_dark = false;
    const AppStrings *m_strings = nullptr;
    // Resizes come one per step of the drag: the size is saved once they settle.
    QTimer m_resizeSettled;
    QDeadlineTimer m_ignoreResizes;
};
