#pragma once

#include "platform/navigation/app_route.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// A stack of routes inside one widget: full pages replace what is shown, dialogs and
// popovers are drawn above the route below them in the same window (never top-level
// windows, which a Wayland client cannot place). The window's root navigator holds the
// full-window pages and every dialog; the shell nests its content navigator in a page.
class AppNavigator : public QWidget
{
    Q_OBJECT

public:
    using Result = std::optional<QVariant>;
    using RoutePredicate = std::function<bool(const AppRoute &route)>;

    explicit AppNavigator(QWidget *parent = nullptr);
    // Every route still on the stack completes without a result: the window went away.
    ~AppNavigator() override;

    // The nearest navigator at or above widget, and the outermost one.
    static AppNavigator *of(const QWidget *widget);
    static AppNavigator *rootOf(const QWidget *widget);

    // Shows route on top and takes ownership of its widget. The task completes with the
    // result given to pop(), or without one when the route is removed any other way; it
    // resumes its awaiter from the event loop, never from inside the pop. The route is on
    // the stack when push returns, so the task may be dropped.
    QCoro::Task<Result> push(AppRoute route);
    // Puts route in the place of the top route, which completes with result.
    QCoro::Task<Result> pushReplacement(AppRoute route, Result result = std::nullopt);
    // Removes the top route, never the first one; false when there is nothing to pop.
    bool pop(Result result = std::nullopt);
    // The pop of Escape and the back button: a route that refuses is asked to pop itself.
    bool maybePop();
    // Pops until predicate holds for the top route or only the first route is left; each
    // popped route completes without a result.
    void popUntil(const RoutePredicate &predicate);
    void popToFirst();

    // Pages pushed after the first one fade in (never with reduced motion); no slide.
    void setFadesInPages(bool fades) { m_fadesInPages = fades; }
    bool fadesInPages() const { return m_fadesInPages; }

    // More than the first route: dialogs and popovers count.
    bool canPop() const { return m_entries.size() > 1; }
    int depth() const { return int(m_entries.size()); }
    std::optional<AppRoute> currentRoute() const;
    QList<AppRoute> routes() const;
    // The route holding widget (the route's widget or one inside it), in this navigator.
    std::optional<AppRoute> routeOf(const QWidget *widget) const;
    QVariant routeArgument(const QWidget *widget) const;
    // Whether the route holding widget is the top one.
    bool isCurrent(const QWidget *widget) const;

Q_SIGNALS:
    void routePushed(const AppRoute &route);
    // Popped, removed or replaced.
    void routePopped(const AppRoute &route);
    // After every change of this stack, once per operation.
    void changed();
    void canPopChanged(bool canPop);
    // Emitted by this navigator and by every navigator around it whenever source changed,
    // so that the window chrome follows nested navigators through the root alone.
    void navigationChanged(AppNavigator *source);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    struct Completion;
    struct Entry
    {
        AppRoute route;
        QWidget *rawWidget = nullptr; // compared after the widget's destruction began
        std::shared_ptr<Completion> completion;
        QPointer<QWidget> focusBefore;
        QMetaObject::Connection destroyedConnection;
    };

    static QCoro::Task<Result> awaitCompletion(std::shared_ptr<Completion> completion);
    QCoro::Task<Result> insertTop(AppRoute route, QPointer<QWidget> focusBefore);
    QPointer<QWidget> removeTop(Result result);
    int indexOf(const QWidget *widget) const;
    void forgetDestroyed(QObject *widget);
    void updateVisibility();
    void restoreFocus(const QPointer<QWidget> &focusBefore);
    void notifyChanged();
    void fadeIn(QWidget *widget);

    std::vector<Entry> m_entries;
    bool m_canPop = false;
    bool m_fadesInPages = false;
};
