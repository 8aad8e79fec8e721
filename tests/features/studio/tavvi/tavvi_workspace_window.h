#pragma once

#include "features/studio/shared/tavvi/tavvi_service.h"
#include "features/studio/tavvi/tavvi_workspace_page.h"
#include "features/studio/tavvi/tavvi_workspace_page_state.h"

#include "core/strings/app_strings.h"
#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "platform/desktop/modal_select_field.h"
#include "platform/desktop/modal_select_menu.h"
#include "platform/navigation/app_navigator.h"

#include "support/await_task.h"
#include "support/button_drive.h"
#include "support/dev_service/tavvi.h"
#include "support/dev_service_fixtures.h"
#include "support/session_fixture.h"
#include "support/test_paths.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QWindow>

#include <functional>
#include <memory>

// One project's workspace page pushed on a navigator in a themed window, over the development
// service, signed in with a personal account; for the tests that drive the page as a user.
struct TavviWorkspaceWindow
{
    TavviWorkspaceWindow(const QString &projectId,
                         bool chinese = false,
                         VantleBrightness brightness = VantleBrightness::Light)
        : window(chinese ? AppStrings::chinese() : AppStrings::english())
    {
        DevServiceFixtures fixtures;
        if (fixtures.load(TestPaths::source(KESTRIN_DEV_SERVICE_FIXTURES)))
            registerTavviDevService(session.service, fixtures.area(QStringLiteral("tavvi")));
        const QString org = QStringLiteral("personal-1");
        session.setMemberships(
            Json::array({SessionFixture::membership(org, QStringLiteral("personal"))}));
        session.signIn();
        tavvi = std::make_shared<TavviService>(*session.client, *session.preferences);
        theme = new ThemeScope(VantleAppTheme::standard(brightness));
        window.setChild(theme);
        navigator = new AppNavigator;
        theme->setChild(navigator);
        // Tall enough that the navigation never needs its scroll bar: at the height where it
        // just does, the list lays itself out again without end.
        window.resize(1280, 1000);
        navigator->push(AppRoute::page(new QWidget));
        window.show();
        QApplication::setActiveWindow(&window);
        const TavviSession tavviSession = awaitTask(tavvi->session(org));
        const TavviProject project = awaitTask(tavvi->project(org, projectId));
        page = new TavviWorkspacePage(project, tavviSession, tavvi, *session.controller);
        navigator->push(TavviWorkspacePage::route(page));
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QTRY_VERIFY(!page->state().loading());
    }

    // The shown widget of that name, else any: a card built again leaves its old widgets
    // until they are deleted.
    template <typename T = QWidget> T *find(const QString &name) const
    {
        const QList<T *> found = window.findChildren<T *>(name);
        for (T *widget : found) {
            if (widget->isVisible())
                return widget;
        }
        return found.isEmpty() ? nullptr : found.constFirst();
    }
    QWidget *top() const { return navigator->currentRoute()->widget; }
    TavviWorkspacePageState &state() const { return page->state(); }

    // The window, or one widget of it, as <folder>/<name>.png.
    void shoot(const QString &folder, const QString &name, QWidget *part = nullptr)
    {
        QCoreApplication::processEvents();
        QDir().mkpath(folder);
        QWidget *shown = part ? part : static_cast<QWidget *>(&window);
        QVERIFY(shown->grab().save(folder + u'/' + name + QStringLiteral(".png")));
    }

    // Answers the confirmation that is due with its accept button, by its accessible action.
    void accept()
    {
        QTRY_VERIFY(find(QStringLiteral("tavvi-confirm-dialog")));
        QVERIFY(ButtonDrive::drive(find<QPushButton>(QStringLiteral("tavvi-confirm-accept")),
                                   QStringLiteral("press action")));
        QTRY_VERIFY(!find(QStringLiteral("tavvi-confirm-dialog")));
        activate();
    }
    // Offscreen, the window is not made active again once a dialog over it has gone, and an
    // application that is not active neither polls its jobs nor takes focus.
    // The window system is asked too: the application may still name the window active
    // while no window has the focus, and then setting it again does nothing.
    void activate()
    {
        QApplication::setActiveWindow(&window);
        if (QWindow *handle = window.windowHandle(); handle && !handle->isActive())
            handle->requestActivate();
    }

    // Every job of the list has finished and none failed. Offscreen, a dialog or sheet that
    // goes away can leave no window active, and an application that is not active stops
    // polling: the window is made active again, and if jobs then run with no poll due for a
    // while the user refreshes. A refresh by hand discards what the page had open, so it is
    // the last resort.
    bool jobsSettled()
    {
        if (QGuiApplication::applicationState() != Qt::ApplicationActive)
            activate();
        const TavviWorkspacePageState &current = state();
        bool running = false;
        for (const TavviJob &job : current.jobs()) {
            if (job.status == QStringLiteral("failed"))
                return false;
            running = running || job.polling();
        }
        if (running && !current.pollPending() && !current.busy() && !current.loading()) {
            if (!stalled.isValid())
                stalled.start();
            QWidget *refresh = find(QStringLiteral("tavvi-refresh"));
            if (stalled.elapsed() > 3000 && refresh && refresh->isEnabled()) {
                stalled.invalidate();
                ButtonDrive::drive(refresh, QStringLiteral("press action"));
            }
        } else {
            stalled.invalidate();
        }
        return !running && !current.blocked() && !current.busy();
    }

    SessionFixture session;
    std::shared_ptr<TavviService> tavvi;
    AppStringsScope window;
    ThemeScope *theme = nullptr;
    AppNavigator *navigator = nullptr;
    QPointer<TavviWorkspacePage> page;
    QElapsedTimer stalled;
};

// Runs look once per language and theme, with the suffix of its shots.
inline void
tavviForEachLook(const std::function<void(bool, VantleBrightness, const QString &)> &look)
{
    for (const bool chinese : {false, true}) {
        for (const VantleBrightness brightness :
             {VantleBrightness::Light, VantleBrightness::Dark}) {
            look(
                chinese,
                brightness,
                QString::fromLatin1(chinese ? "-zh" : "-en") +
                    QString::fromLatin1(brightness == VantleBrightness::Dark ? "-dark" : "-light"));
        }
    }
}

// The select named name, reached by focus through its accessible action, opened with the
// keyboard and chosen in its list. Found again on every try: a card may be rebuilt meanwhile.
inline void tavviChooseAccessibly(const TavviWorkspaceWindow &window, const QString &name, int row)
{
    QPointer<ModalSelectField> field;
    const auto focused = [&window, &name, &field] {
        field = window.find<ModalSelectField>(name);
        QAccessibleInterface *accessible =
            field ? QAccessible::queryAccessibleInterface(field) : nullptr;
        if (!accessible || !accessible->actionInterface() || !field->isEnabled())
            return false;
        // Offscreen, the window is not made active again once a dialog over it has gone.
        if (!field->window()->isActiveWindow())
            QApplication::setActiveWindow(field->window());
        accessible->actionInterface()->doAction(QAccessibleActionInterface::setFocusAction());
        return field->hasFocus();
    };
    QTRY_VERIFY(focused());
    QTest::keyClick(field, Qt::Key_Space);
    QTRY_VERIFY(field->menu());
    QListView *list = field->menu()->optionList();
    list->setCurrentIndex(list->model()->index(row, 0));
    QTest::keyClick(list, Qt::Key_Return);
    QTRY_VERIFY(!field || !field->isMenuOpen());
}
