#pragma once

#include "platform/controls/pull_to_refresh.h"

#include <QAbstractScrollArea>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <map>

class QScrollArea;
class QStackedLayout;

// The body of a page that loads what it shows: the sign-in prompt, the progress, a failure with
// its retry, an empty answer or the content, one at a time. A page either keeps a view for a
// state and refreshes it, or gives a new view each time the state comes up; the views, their
// names and texts are the page's own.
//
//     if (!m_body->shows(state))
//         m_body->show(state, centredView(...));
class StatePageBody : public QWidget
{
    Q_OBJECT

public:
    enum class State { none, signIn, progress, error, empty, content };

    // What a page knows of its data, for stateFor.
    struct Facts
    {
        bool signedIn = false;
        bool loaded = false;
        bool loading = false;
        // Without a failure, nothing loaded is the empty answer.
        bool failed = false;
    };

    // The content's scroll area, inside a pull to refresh.
    struct Scrolled
    {
        QString name;
        QString pullName;
        PullToRefresh::Refresh refresh;
    };

    explicit StatePageBody(QWidget *parent = nullptr);
    ~StatePageBody() override;

    // Signed out, then what is loaded, then the progress, then a failure, else empty.
    static State stateFor(const Facts &facts);
    // A spinner in the middle of a view named name.
    static QWidget *progressView(const QString &name = {});
    // column in a scroll area that lets the page's surface show through, inside a pull to
    // refresh.
    static PullToRefresh *scrolled(QWidget *column, const Scrolled &scrolled);

    State state() const { return m_state; }
    QWidget *view() const { return m_view; }
    // Whether state shows as it was made: no invalidate() since.
    bool shows(State state) const { return m_state == state && !m_stale; }
    // The next show makes its view anew: the language or the theme changed.
    void invalidate() { m_stale = true; }

    // Keeps view as the one of state for the life of the body.
    void keep(State state, QWidget *view);
    // Brings up the view kept for state.
    void show(State state);
    // Shows view, made for state now, in place of the one showing. A replaced view that is not
    // kept goes once the event loop is back: it may hold the button whose click led here.
    void show(State state, QWidget *view);
    // column as the content, made scrolled. While the content shows already, column takes the
    // old one's place at the same scroll position, keeping the pull.
    void showScrolled(QWidget *column, const Scrolled &scrolled);
    // The scroll area of the view showing when it was made by scrolled(), else none.
    QScrollArea *scrollArea() const;

private:
    bool isKept(const QWidget *view) const;
    void bringUp(State state, QWidget *view);

    QStackedLayout *m_stack = nullptr;
    State m_state = State::none;
    bool m_stale = false;
    QPointer<QWidget> m_view;
    std::map<State, QPointer<QWidget>> m_kept;
};
