/*
 * Shows the episodes of a workspace: a header with their count and an add button, above a windowed
 * list. Row 0 of the list is the save row and row n shows episode n - 1, an offset that the keys,
 * the height estimates and the binding all share. Setting a model stores it, renews the keys and
 * then refreshes the texts, which also rebinds the visible rows. Cards are filled from the stored
 * model when they are bound, and the add and open callbacks are looked up in it at the click.
 */
#include "features/studio/tavvi/tavvi_desktop_episodes.h"

#include "features/studio/shared/tavvi/tavvi_document.h"
#include "features/studio/tavvi/tavvi_episode_card.h"
#include "features/studio/tavvi/tavvi_episode_figures.h"
#include "features/studio/tavvi/tavvi_keyed_rows.h"
#include "features/studio/tavvi/tavvi_scroll_memory.h"
#include "features/studio/tavvi/tavvi_strings.h"

#include "core/theme/theme_scope.h"
#include "core/theme/vantle_app_theme.h"
#include "platform/controls/lucide_glyphs.h"
#include "platform/controls/windowed_list_view.h"
#include "platform/desktop/desktop_divider.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// A first guess of a card's height before it is measured.
constexpr int kCardEstimate = 210;
constexpr int kSaveRowEstimate = 48;

} // namespace

TavviDesktopEpisodes::TavviDesktopEpisodes(TavviScrollMemory &memory, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"tavvi-desktop-episodes"_s);
    m_title = new QLabel;
    m_title->setObjectName(u"tavvi-episodes-title"_s);
    m_title->setTextFormat(Qt::PlainText);
    m_add = new QPushButton;
    m_add->setObjectName(u"tavvi-add-episode"_s);
    connect(m_add, &QPushButton::clicked, this, [this] {
        if (m_model.onAddEpisode) {
            // The call runs on a copy because the callback may lead to setModel(), which would
            // replace the stored function while it is still running.
            const std::function<void()> add = m_model.onAddEpisode;
            add();
        }
    });
    auto *header = new QHBoxLayout;
    header->setContentsMargins(16, 12, 16, 12);
    header->addWidget(m_title, 1);
    header->addWidget(m_add);

    m_keys = new TavviKeyedRows(this);
    m_list = new WindowedListView;
    m_list->setObjectName(u"tavvi-episode-manager"_s);
    m_list->setFrameShape(QFrame::NoFrame);
    // Both kinds of row use the same widget class, so bind() can turn any card into a save row or
    // an episode.
    m_list->setRowDelegate(
        {.create = [](QWidget *parent) -> QWidget * { return new TavviEpisodeCard(parent); },
         .bind = [this](QWidget *row, int index) { bind(row, index); },
         .estimate =
             [](int row, int) {
                 return row == 0 ? kSaveRowEstimate : kCardEstimate;
             }});
    m_list->setModel(m_keys, [this](int row) { return m_keys->key(row); });
    memory.follow(m_list, u"tavvi-episode-manager"_s);

    // The label, the button and the list were created without a parent; this layout makes them
    // children of the page, which then owns them.
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addLayout(header);
    column->addWidget(new DesktopDivider(Qt::Horizontal));
    column->addWidget(m_list, 1);
}

void TavviDesktopEpisodes::setModel(const TavviDesktopWorkspaceModel &model,
                                    std::function<void()> onSave)
{
    // The model must be stored before the keys change, since a bind caused by new keys already
    // reads the episodes from it.
    m_model = model;
    m_onSave = std::move(onSave);
    // Episodes numbered 1 and 3 give "save", "episode-1" and "episode-3": the key follows the
    // episode's number, not its place.
    QStringList keys{u"save"_s};
    for (const Json &episode : m_model.episodes)
        keys.append(u"episode-"_s + QString::number(JsonRead::integer(episode, "number")));
    m_keys->setKeys(keys);
    // The rebind in here brings changed episode content to the cards even when the keys are the
    // same as before.
    refreshTexts();
}

void TavviDesktopEpisodes::refreshTexts()
{
    const TavviStrings texts = TavviStrings::of(this);
    const VantleAppTheme &theme = ThemeScope::of(this);
    m_title->setText(texts.deskManageEpisodesCount(qint64(m_model.episodes.size())));
    m_title->setFont(theme.textTheme.titleMedium.font());
    m_add->setText(texts.deskAddEpisode());
    // The icon is rendered in a fixed colour and for one pixel ratio, so it has to be made again
    // when the theme changes.
    m_add->setIcon(LucideGlyphs::icon(
        LucideGlyphs::kPlus, 16, theme.components.filledButton.foreground, devicePixelRatioF()));
    m_add->setEnabled(bool(m_model.onAddEpisode));
    m_list->rebindVisible();
}

void TavviDesktopEpisodes::bind(QWidget *row, int index)
{
    // The cast holds because the create function above makes nothing but these cards.
    auto *card = static_cast<TavviEpisodeCard *>(row);
    const TavviStrings texts = TavviStrings::of(this);
    TavviEpisodeCard::Content content;
    content.saveLabel = texts.deskSaveEpisodes();
    // Row 0 has no episode and must return here; index - 1 would wrap to a huge position below.
    if (index == 0) {
        content.saveRow = true;
        content.save = m_onSave;
        card->setObjectName(u"tavvi-episode-save-row"_s);
        card->setContent(std::move(content));
        return;
    }
    const Json &episode = m_model.episodes.at(std::size_t(index - 1));
    const qint64 number = JsonRead::integer(episode, "number");
    const TavviEpisodeFigures figures =
        TavviEpisodeFigures::of(m_model.document, episode, m_model.jobs);
    card->setObjectName(u"tavvi-episode-"_s + QString::number(number));
    content.name = tavviEpisodeName(texts, episode);
    content.figures = texts.deskEpisodeFigures(figures.groups, figures.shots, figures.seconds);
    content.progress =
        texts.deskEpisodeProgress(figures.storyboards, figures.groups, figures.videos);
    // A script with nothing left after trimming shows the placeholder text.
    const QString script = tavviTrimmed(JsonRead::string(episode, "script"));
    content.script = script.isEmpty() ? texts.deskNoScript() : script;
    content.openLabel = texts.deskOpenEditor();
    const QStringList stages = texts.tavviStages();
    // The card takes four of the stages and skips the one at position 1. value() gives an empty
    // label if the list is shorter.
    content.stageLabels = {stages.value(0), stages.value(2), stages.value(3), stages.value(4)};
    // Without a callback content.open stays empty.
    if (m_model.onOpenEpisode) {
        // The number is captured by value, not the episode, because the model may be replaced
        // before the click. For the same reason the callback is checked again inside and copied
        // before the call.
        content.open = [this, number](std::optional<int> stage) {
            if (m_model.onOpenEpisode) {
                const auto open = m_model.onOpenEpisode;
                open(number, stage);
            }
        };
    }
    card->setContent(std::move(content));
}
