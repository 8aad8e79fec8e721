/*
 * Turns the workspace model into the flat list of navigation rows, in the order they are added:
 * sections, workflow steps, materials, episodes and tasks. The small lambdas each shape one sort
 * of row, and the code below them only decides which rows appear and in what order. Nothing is
 * kept between calls, so a changed model needs a new list. The rows hold their own copies of the
 * callbacks.
 */
#include "features/studio/tavvi/tavvi_navigation_entries.h"

#include "features/studio/tavvi/tavvi_episode_figures.h"
#include "features/studio/tavvi/tavvi_strings.h"

#include "platform/controls/lucide_glyphs.h"

using namespace Qt::StringLiterals;

QList<TavviDesktopWorkspace::Entry> tavviNavigationEntries(const TavviDesktopWorkspaceModel &model,
                                                           const TavviStrings &texts,
                                                           const TavviNavigationCommands &commands)
{
    using Entry = TavviDesktopWorkspace::Entry;
    using Section = TavviDesktopSection;
    const bool tasks = model.tasksOpen;
    const auto entry = [](QString key, QString label, char32_t icon, std::function<void()> open) {
        Entry row;
        row.key = std::move(key);
        row.label = std::move(label);
        row.icon = icon;
        row.open = std::move(open);
        return row;
    };
    const auto plain = [](Entry::Kind kind, QString key, QString label = {}) {
        Entry row;
        row.kind = kind;
        row.key = std::move(key);
        row.label = std::move(label);
        return row;
    };
    // While the tasks are open no section is marked, even if model.section still names one.
    const auto section = [&commands, &model, tasks, &entry](
                             const QString &key, const QString &label, char32_t icon, Section to) {
        // The command is copied into the handler because the row outlives this call and the
        // references captured outside do not. Without a command, opening the row does nothing.
        Entry row = entry(key, label, icon, [open = commands.section, to] {
            if (open)
                open(to);
        });
        row.selected = !tasks && model.section == to;
        return row;
    };
    const auto item = [&entry](const QString &key, const TavviNavigationItem &from) {
        Entry row = entry(key, from.label, from.icon, from.open);
        row.selected = from.selected;
        // Only a missing count leaves the field unset; a count of 0 is shown as "0".
        if (from.count)
            row.count = QString::number(*from.count);
        return row;
    };

    QList<Entry> rows;
    rows.append(section(
        u"tavvi-overview"_s, texts.deskOverview(), LucideGlyphs::kLayoutGrid, Section::overview));
    rows.append(section(u"tavvi-manage-episodes"_s,
                        texts.deskManageEpisodes(),
                        LucideGlyphs::kLayoutList,
                        Section::episodes));
    // Without steps the heading is left out as well, whereas the materials heading below stays
    // even over an empty list.
    if (!model.steps.isEmpty()) {
        rows.append(plain(Entry::Kind::heading, u"tavvi-heading-workflow"_s, texts.deskWorkflow()));
        // Keys come from the position, such as "tavvi-step-0", so they name a place in the list
        // and not a certain step.
        for (int i = 0; i < model.steps.size(); ++i)
            rows.append(item(u"tavvi-step-"_s + QString::number(i), model.steps.at(i)));
    }
    rows.append(plain(Entry::Kind::heading, u"tavvi-heading-materials"_s, texts.deskMaterials()));
    for (int i = 0; i < model.materials.size(); ++i)
        rows.append(item(u"tavvi-material-"_s + QString::number(i), model.materials.at(i)));
    rows.append(plain(Entry::Kind::divider, u"tavvi-divider-episodes"_s));
    rows.append(plain(Entry::Kind::heading, u"tavvi-heading-episodes"_s, texts.deskEpisodes()));
    rows.append(entry(u"tavvi-add-an-episode"_s,
                      texts.deskAddAnEpisode(),
                      LucideGlyphs::kPlus,
                      model.onAddEpisode));
    for (const Json &episode : model.episodes) {
        const qint64 number = JsonRead::integer(episode, "number");
        // Stays empty when the model has no handler, since wrapping an empty function would throw
        // once it was called.
        std::function<void()> open;
        if (model.onOpenEpisode)
            open = [go = model.onOpenEpisode, number] {
                go(number, std::nullopt);
            };
        // Keyed by the episode's number, not its position: episode 3 gets "tavvi-nav-episode-3"
        // and the badge "3" wherever it stands. Numbers must therefore differ for the keys to be
        // unique.
        Entry row = entry(u"tavvi-nav-episode-"_s + QString::number(number),
                          tavviEpisodeName(texts, episode),
                          0,
                          std::move(open));
        row.badge = QString::number(number);
        // Compares the number alone, so unlike a section, an episode stays marked while the tasks
        // are open.
        row.selected = model.selectedEpisode == number;
        rows.append(row);
    }
    rows.append(plain(Entry::Kind::divider, u"tavvi-divider-tasks"_s));
    rows.append(entry(u"tavvi-project-tasks"_s,
                      texts.deskProjectTasks(),
                      LucideGlyphs::kCalendar,
                      commands.tasks));
    return rows;
}
