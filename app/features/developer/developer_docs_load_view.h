#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>

class DeveloperDocsLoadState;
class PullToRefresh;
class QScrollArea;
class QStackedLayout;

// What a documentation screen shows of its load: a progress indicator at first, the built
// content under pull-to-refresh once an answer is there, else the failure with "Retry".
class DeveloperDocsLoadView : public QWidget
{
    Q_OBJECT

public:
    using Build = std::function<QWidget *()>;
    using Reload = std::function<QCoro::Task<>()>;

    // Children are named prefix + "-progress" and prefix + "-error"; the scroll area
    // scrollName.
    DeveloperDocsLoadView(DeveloperDocsLoadState &state,
                          const QString &prefix,
                          const QString &scrollName,
                          Build build,
                          Reload reload,
                          QWidget *parent = nullptr);

    // Builds the content only for a new answer, or always with rebuild (the texts changed);
    // emptyMessage stands in for a load that ended with neither answer nor failure.
    void refresh(bool rebuild, const QString &emptyMessage);
    QScrollArea *scrollArea() const { return m_scroll; }

private:
    DeveloperDocsLoadState &m_state;
    QString m_prefix;
    Build m_build;
    Reload m_reload;
    QStackedLayout *m_stack = nullptr;
    QWidget *m_progress = nullptr;
    QPointer<QWidget> m_error;
    PullToRefresh *m_pull = nullptr;
    QScrollArea *m_scroll = nullptr;
    quint64 m_shownRevision = 0;
};
