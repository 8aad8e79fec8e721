#include "features/studio/desktop/tavvi_desktop_workspace.h"

#include "features/studio/tavvi/tavvi_episode_figures.h"
#include "features/studio/tavvi/tavvi_keyed_rows.h"
#include "features/studio/tavvi/tavvi_navigation_entry.h"
#include "features/studio/tavvi/tavvi_scroll_memory.h"
#include "features/studio/tavvi/tavvi_strings.h"

#include "platform/controls/lucide_glyphs.h"
#include "platform/controls/windowed_list_view.h"
#include "platform/desktop/desktop_divider.h"

#include <QHBoxLayout>
#include <QResizeEvent>

using namespace Qt::StringLiterals;

// One row of the navigation column: its look, identifier and command (none disables it).
struct TavviDesktopWorkspace::Row
{
    QString key;
    TavviNavigationEntry::Look look;
    std::function<void()> open;
};

TavviDesktopWorkspace::TavviDesktopWorkspace(TavviScrollMemory &memory,
                                             QWidget *content,
                                             QWidget *parent)
    : QWidget(parent), m_memory(memory), m_content(content)
{
    setObjectName(u"tavvi-desktop-workspace"_s);
    m_keys = new TavviKeyedRows(this);
    m_list = new WindowedListView;
    m_list->setObjectName(u"tavvi-project-navigation"_s);
    m_list->setRowMargins(QMargins(6, 8, 6, 8));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setRowDelegate(
        {.create = [](QWidget *parent) -> QWidget * { return new TavviNavigationEntry(parent); },
         .bind = [this](QWidget *widget,
                        int row) { bind(static_cast<TavviNavigationEntry *>(widget), row); },
         .estimate =
             [](int, int) {
                 return TavviNavigationEntry::kEntryHeight;
             }});
    m_list->setModel(m_keys, [this](int row) { return m_keys->key(row); });
    m_memory.follow(m_list, u"tavvi-project-navigation"_s);

    m_layout = new QHBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_layout->addWidget(m_list);
    m_layout->addWidget(new DesktopDivider(Qt::Vertical));
    m_layout->addWidget(m_content, 1);
    applyWidth();
}

TavviDesktopWorkspace::~TavviDesktopWorkspace() = default;

void TavviDesktopWorkspace::setModel(TavviDesktopWorkspaceModel model)
{
    m_model = std::move(model);
    rebuild();
}

void TavviDesktopWorkspace::setCollapsed(bool collapsed)
{
    m_collapsed = collapsed;
    applyWidth();
}

bool TavviDesktopWorkspace::shownCollapsed() const
{
    return width() < kCollapseBelow || m_collapsed;
}

bool TavviDesktopWorkspace::toggleShown() const
{
    return width() >= kCollapseBelow;
}

int TavviDesktopWorkspace::navigationWidth() const
{
    return m_list->width();
}

void TavviDesktopWorkspace::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    applyWidth();
}

void TavviDesktopWorkspace::applyWidth()
{
    const bool collapsed = shownCollapsed();
    m_list->setFixedWidth(collapsed ? kCollapsedWidth : kExpandedWidth);
    if (collapsed != m_shownCollapsed || m_rows.isEmpty()) {
        m_shownCollapsed = collapsed;
        rebuild();
    } else if (!m_rows.isEmpty() &&
               (m_rows.constFirst().key == u"tavvi-navigation-toggle") != toggleShown()) {
        rebuild();
    }
}

void TavviDesktopWorkspace::rebuild()
{
    using Kind = TavviNavigationEntry::Kind;
    using Section = TavviDesktopSection;
    const TavviStrings texts = TavviStrings::of(this);
    const bool collapsed = m_shownCollapsed;
    const bool tasks = m_model.tasksOpen;
    const auto entry = [collapsed](QString label, char32_t icon, bool selected) {
        TavviNavigationEntry::Look look;
        look.label = std::move(label);
        look.icon = icon;
        look.selected = selected;
        look.collapsed = collapsed;
        return look;
    };
    const auto plain = [collapsed](Kind kind, QString label = {}) {
        TavviNavigationEntry::Look look;
        look.kind = kind;
        look.label = std::move(label);
        look.collapsed = collapsed;
        return look;
    };
    const auto section = [this](Section value) {
        return [this, value] {
            Q_EMIT sectionRequested(value);
        };
    };
    const auto item = [&entry](const QString &key, const TavviNavigationItem &from) {
        TavviNavigationEntry::Look look = entry(from.label, from.icon, from.selected);
        if (from.count)
            look.count = QString::number(*from.count);
        return Row{key, look, from.open};
    };

    QList<Row> rows;
    if (toggleShown()) {
        TavviNavigationEntry::Look toggle = plain(Kind::toggle);
        toggle.label = collapsed ? texts.deskExpand() : texts.deskCollapse();
        toggle.icon = collapsed ? LucideGlyphs::kNext : LucideGlyphs::kPrevious;
        rows.append({u"tavvi-navigation-toggle"_s, toggle, [this] {
                         setCollapsed(!m_collapsed);
                     }});
    }
    rows.append({u"tavvi-overview"_s,
                 entry(texts.deskOverview(),
                       LucideGlyphs::kLayoutGrid,
                       !tasks && m_model.section == Section::overview),
                 section(Section::overview)});
    rows.append({u"tavvi-manage-episodes"_s,
                 entry(texts.deskManageEpisodes(),
                       LucideGlyphs::kLayoutList,
                       !tasks && m_model.section == Section::episodes),
                 section(Section::episodes)});
    if (!m_model.steps.isEmpty()) {
        rows.append({u"tavvi-heading-workflow"_s, plain(Kind::heading, texts.deskWorkflow()), {}});
        for (int i = 0; i < m_model.steps.size(); ++i)
            rows.append(item(u"tavvi-step-"_s + QString::number(i), m_model.steps.at(i)));
    }
    rows.append({u"tavvi-heading-materials"_s, plain(Kind::heading, texts.deskMaterials()), {}});
    for (int i = 0; i < m_model.materials.size(); ++i)
        rows.append(item(u"tavvi-material-"_s + QString::number(i), m_model.materials.at(i)));
    rows.append({u"tavvi-divider-episodes"_s, plain(Kind::divider), {}});
    rows.append({u"tavvi-heading-episodes"_s, plain(Kind::heading, texts.deskEpisodes()), {}});
    rows.append({u"tavvi-add-an-episode"_s,
                 entry(texts.deskAddAnEpisode(), LucideGlyphs::kPlus, false),
                 m_model.onAddEpisode});
    for (const Json &episode : m_model.episodes) {
        const qint64 number = JsonRead::integer(episode, "number");
        TavviNavigationEntry::Look look =
            entry(tavviEpisodeName(texts, episode), 0, number == m_model.selectedEpisode);
        look.badge = QString::number(number);
        std::function<void()> open;
        if (m_model.onOpenEpisode) {
            open = [this, number] {
                if (m_model.onOpenEpisode)
                    m_model.onOpenEpisode(number, std::nullopt);
            };
        }
        rows.append({u"tavvi-nav-episode-"_s + QString::number(number), look, open});
    }
    rows.append({u"tavvi-divider-tasks"_s, plain(Kind::divider), {}});
    rows.append({u"tavvi-project-tasks"_s,
                 entry(texts.deskProjectTasks(), LucideGlyphs::kCalendar, false),
                 [this] {
                     Q_EMIT tasksRequested();
                 }});

    m_rows = std::move(rows);
    QStringList keys;
    for (const Row &row : std::as_const(m_rows))
        keys.append(row.key);
    m_keys->setKeys(keys);
    m_list->invalidateLayouts();
}

void TavviDesktopWorkspace::bind(TavviNavigationEntry *entry, int row)
{
    if (row < 0 || row >= m_rows.size())
        return;
    const Row &data = m_rows.at(row);
    entry->setObjectName(data.key);
    entry->setLook(data.look);
    const bool interactive = data.look.kind == TavviNavigationEntry::Kind::entry ||
                             data.look.kind == TavviNavigationEntry::Kind::toggle;
    entry->setEnabled(!interactive || bool(data.open));
    entry->disconnect(this);
    const QString key = data.key;
    connect(entry, &QAbstractButton::clicked, this, [this, key] {
        // Rows are looked up again: the row may have been rebuilt since it was bound.
        for (const Row &candidate : std::as_const(m_rows)) {
            if (candidate.key == key && candidate.open) {
                const std::function<void()> open = candidate.open;
                open();
                return;
            }
        }
    });
}
