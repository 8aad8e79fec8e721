#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

class QAbstractScrollArea;
class QHBoxLayout;
class QStringListModel;
class WindowedListView;

// The navigation shell of the workspace: a column of entries (sections, workflow steps,
// materials, episodes, the task history) beside the content area, laid out by the width it is
// given. Below 680 the column is shown collapsed, only icons, without its toggle; the chosen
// collapsed state is kept and comes back when the shell is widened.
class TavviDesktopWorkspace : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kCollapseBelow = 680;
    static constexpr int kExpandedWidth = 188;
    static constexpr int kCollapsedWidth = 54;

    // One row of the column; an entry without open is disabled.
    struct Entry
    {
        enum class Kind { entry, heading, divider };

        Kind kind = Kind::entry;
        // The row's identifier.
        QString key;
        QString label;
        char32_t icon = 0;
        // Drawn in place of the icon (an episode's number).
        QString badge;
        QString count;
        bool selected = false;
        std::function<void()> open;
    };

    // Keeps the scroll position of an area under a key.
    using ScrollMemory = std::function<void(QAbstractScrollArea *area, const QString &key)>;

    TavviDesktopWorkspace(const ScrollMemory &memory, QWidget *content, QWidget *parent = nullptr);
    ~TavviDesktopWorkspace() override;

    void setEntries(QList<Entry> entries);
    // The toggle's tooltips while expanded and while collapsed.
    void setToggleTexts(const QString &collapse, const QString &expand);

    // The state the toggle chose; what is shown also depends on the width.
    bool collapsed() const { return m_collapsed; }
    void setCollapsed(bool collapsed);
    bool shownCollapsed() const;
    bool toggleShown() const;
    int navigationWidth() const;
    WindowedListView *navigation() const { return m_list; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void relist();
    void bind(QWidget *row, int index);
    void applyWidth();

    QList<Entry> m_entries;
    // The shown rows: the toggle when it is shown, then the entries.
    QList<Entry> m_rows;
    QString m_collapseText;
    QString m_expandText;
    bool m_collapsed = false;
    bool m_shownCollapsed = false;
    bool m_listed = false;
    WindowedListView *m_list = nullptr;
    QStringListModel *m_keys = nullptr;
};
