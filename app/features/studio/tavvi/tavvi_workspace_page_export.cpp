/*
 * Builds the widgets of the export stage from the page state: the finished exports with their
 * preview, the shot and subtitle choices for a new export, and the transitions between shots. A
 * builder reads the state at the moment it runs and its handlers write changes back through the
 * state's setters, so a card shows the values it was built with until it is built again. Whether
 * the state lists an export decides which of the first two cards leads. Signal connections take
 * the page as context, so they end with it.
 */
#include "features/studio/tavvi/tavvi_workspace_page.h"

#include "features/reporting/content_report_button.h"
#include "features/studio/tavvi/tavvi_caption_cards.h"
#include "features/studio/tavvi/tavvi_junction_card.h"
#include "features/studio/tavvi/tavvi_media_poster.h"
#include "features/studio/tavvi/tavvi_speech_panel.h"
#include "features/studio/tavvi/tavvi_strings.h"
#include "features/studio/tavvi/tavvi_workspace_page_parts.h"
#include "features/studio/tavvi/tavvi_workspace_page_state.h"

#include "core/detached_task.h"
#include "core/json.h"
#include "core/theme/theme_scope.h"
#include "core/theme/vantle_app_theme.h"
#include "platform/controls/outlined_card.h"
#include "platform/desktop/modal_select_field.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The column comes back without a parent, and the caller's layout takes it over. rows is an out
// parameter whose layout belongs to the column; the margins are zero so that nested columns line
// up with the card around them.
QWidget *plainColumn(QVBoxLayout **rows, int spacing = 12)
{
    auto *column = new QWidget;
    *rows = new QVBoxLayout(column);
    (*rows)->setContentsMargins(0, 0, 0, 0);
    (*rows)->setSpacing(spacing);
    return column;
}

QLabel *line(const QString &text, const QString &key = {})
{
    QLabel *label = tavviPlainLabel(key);
    label->setText(text);
    return label;
}

} // namespace

// The cards of the export stage.
QWidget *TavviWorkspacePage::exportStageCard(int index, const QString &key, const QString &label)
{
    // Once an export is listed the versions come first and the selection second; with none the two
    // trade places. Both tests use this one value, so indices 0 and 1 give one card of each kind.
    const bool listed = !m_state->exports().isEmpty();
    if (index == 0)
        return listed ? exportVersions() : exportSelection();
    if (index == 1)
        return listed ? exportSelection() : exportVersions();
    if (index == 2)
        return new TavviSubtitleCard(*m_state, this);
    // Later indices count captions from zero: card 3 gets caption 0 and card 5 gets caption 2.
    return new TavviCaptionCard(*m_state, index - 3, this);
}

// An empty list returns early with a single line, so the code after it can count on at least one
// option. The selected export can still be absent; then the poster and the report button are left
// out and the preview button is disabled.
QWidget *TavviWorkspacePage::exportVersions()
{
    const TavviStrings texts = TavviStrings::of(this);
    const VantleAppTheme &theme = ThemeScope::of(this);
    auto *card = new OutlinedCard(u"tavvi-export-versions"_s, 16, 12);
    const QList<TavviJob> exports = m_state->exports();
    if (exports.isEmpty()) {
        card->column()->addWidget(line(texts.exportNone(), u"tavvi-export-none"_s));
        return card;
    }
    TavviWorkspacePageState *state = m_state;
    const std::optional<TavviJob> shown = m_state->selectedExport();
    if (shown) {
        // The job id is part of the key, so posters of different exports have different names.
        auto *poster = new TavviMediaPoster(*m_state, u"export-"_s + shown->id, shown);
        poster->setOnOpen([state](const TavviJob &job) {
            runDetached(state->preview(job), u"tavvi export preview"_s);
        });
        card->column()->addWidget(poster);
    }
    QLabel *title = line(texts.tavviVersions());
    title->setFont(theme.textTheme.titleSmall.font());
    card->column()->addWidget(title);

    auto *select = new ModalSelectField;
    select->setObjectName(u"tavvi-export-version"_s);
    select->setLabel(texts.exportCurrent());
    QList<ModalSelectOption> options;
    for (const TavviJob &job : exports)
        options.append(ModalSelectOption::of(job.id, m_state->exportLabel(job)));
    select->setOptions(options);
    const std::optional<QString> &exportId = m_state->media().exportId;
    // An invalid QVariant stands for no selection.
    select->setValue(exportId ? QVariant(*exportId) : QVariant());
    // id is captured by value because the deferred call runs after this handler has returned, when
    // the reference may no longer be valid.
    select->setOnChangedAs<QString>([state](const QString &id) {
        tavviAfterChoice(
            state, [state, id] { runDetached(state->changeExport(id), u"tavvi change export"_s); });
    });
    select->setEnabled(!m_state->busy());
    card->column()->addWidget(select);

    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    // The joined text is used twice: with doubled ampersands on the button, and unchanged as the
    // accessible name, where they would be read out as they stand.
    const QString previewText = texts.tavviPreview() + u" · "_s + texts.tavviShare();
    auto *preview = new QPushButton(tavviButtonText(previewText));
    preview->setObjectName(u"tavvi-export-preview"_s);
    preview->setProperty("variant", u"outlined"_s);
    preview->setAccessibleName(previewText);
    preview->setEnabled(shown.has_value());
    connect(preview, &QPushButton::clicked, this, [state] {
        // The selection is read again at the click instead of being captured, so the export
        // selected at that moment opens. If there is none by then, the click does nothing.
        if (const std::optional<TavviJob> job = state->selectedExport())
            runDetached(state->preview(*job), u"tavvi export preview"_s);
    });
    row->addWidget(preview);
    row->addStretch();
    if (shown) {
        // The report callback needs its own copy of the job, because it can run long after shown
        // has gone out of scope.
        const TavviJob job = *shown;
        auto *report =
            new ContentReportButton([state, job] { return state->reportTarget(job); }, {});
        report->setObjectName(u"tavvi-report-export-"_s + job.id);
        row->addWidget(report);
    }
    card->column()->addLayout(row);
    return card;
}

// With no export to show, the fields stand open in the card, since there is nothing to export
// again. Otherwise they sit behind a toggle, which selectExport() in the state closes whenever it
// selects an export.
QWidget *TavviWorkspacePage::exportSelection()
{
    const TavviStrings texts = TavviStrings::of(this);
    auto *card = new OutlinedCard(u"tavvi-export-selection"_s, 16, 12);
    const std::optional<TavviJob> shown = m_state->selectedExport();
    if (m_state->exports().isEmpty() || !shown) {
        card->column()->addWidget(exportSelectionFields());
        return card;
    }
    const bool open = m_state->media().reexportOpen;
    QToolButton *toggle =
        tavviSectionToggle(u"recompose:"_s + shown->id, texts.deckReexport(), open);
    TavviWorkspacePageState *state = m_state;
    // The handler only passes the new value on. The fields are added or left out by the test
    // below, so they follow when the card is built again.
    connect(toggle, &QToolButton::toggled, this, [state](bool expanded) {
        state->setReexportOpen(expanded);
    });
    card->column()->addWidget(toggle, 0, Qt::AlignLeft);
    if (open)
        card->column()->addWidget(exportSelectionFields());
    return card;
}

// Lists a row for each shot of the draft, not just the exportable ones, so that the user sees
// which videos are still lacking. The transitions come last and only when there are junctions.
QWidget *TavviWorkspacePage::exportSelectionFields()
{
    const TavviStrings texts = TavviStrings::of(this);
    const VantleAppTheme &theme = ThemeScope::of(this);
    TavviWorkspacePageState *state = m_state;
    const TavviWorkspaceMedia &media = m_state->media();
    const bool locked = m_state->blocked();
    QVBoxLayout *rows = nullptr;
    QWidget *column = plainColumn(&rows);

    rows->addWidget(new TavviSpeechPanel(*m_state, this));
    auto *subtitles = new QCheckBox(tavviButtonText(texts.exportAddSubtitles()));
    subtitles->setObjectName(u"tavvi-auto-subtitles"_s);
    subtitles->setChecked(media.autoSubtitles);
    subtitles->setEnabled(!locked);
    // Connected after setChecked(), so that filling in the stored value does not call the setter.
    connect(
        subtitles, &QCheckBox::toggled, this, [state](bool on) { state->setAutoSubtitles(on); });
    rows->addWidget(subtitles);
    QLabel *subtitlesLine = line(texts.exportAddSubtitlesLine());
    subtitlesLine->setFont(theme.textTheme.bodySmall.font());
    rows->addWidget(subtitlesLine);

    // shots() builds a new array on each call. This copy has to live through the loop, because
    // shot refers into it.
    const Json shots = m_state->shots();
    rows->addWidget(line(texts.tavviExportHint()));
    // With five shots of which three are candidates, the text gets 3 and 5.
    rows->addWidget(line(texts.exportCompleted(media.exportCandidates.size(), qint64(shots.size())),
                         u"tavvi-export-completed"_s));
    if (media.exportCandidates.isEmpty())
        rows->addWidget(line(texts.tavviNoVideos(), u"tavvi-export-no-videos"_s));

    for (std::size_t i = 0; i < shots.size(); ++i) {
        const Json &shot = shots[i];
        const qint64 id = JsonRead::integer(shot, "id");
        const bool candidate = media.exportCandidates.contains(id);
        auto *check =
            new QCheckBox(tavviButtonText(TavviJunctionCard::shotLabel(*m_state, id, this)));
        check->setObjectName(u"tavvi-export-shot-"_s + QString::number(id));
        check->setChecked(media.exportShots.contains(id));
        // A shot that is no candidate cannot be ticked, and the note under it says why. Loading
        // locks the boxes too, because a refresh recomputes the candidates and the ticks through
        // syncSelection().
        check->setEnabled(!locked && !m_state->loading() && candidate);
        connect(check, &QCheckBox::toggled, this, [state, id](bool on) {
            state->setExportShot(id, on);
        });
        rows->addWidget(check);
        if (!candidate) {
            QLabel *missing = line(texts.exportNotGenerated());
            missing->setFont(theme.textTheme.bodySmall.font());
            // The left indent makes the note read as part of the check box above it.
            missing->setContentsMargins(24, 0, 0, 0);
            rows->addWidget(missing);
        }
    }
    // Only exactly one takes the singular text; zero and two both use the plural.
    const qint64 chosen = media.exportShots.size();
    rows->addWidget(
        line(chosen == 1 ? texts.exportSelectedOne(chosen) : texts.exportSelectedMany(chosen),
             u"tavvi-export-count"_s));
    if (QWidget *transitions = transitionFields())
        rows->addWidget(transitions);
    return column;
}

// Returns null instead of an empty column when there are no junctions, so the caller has to test
// the result before adding it.
QWidget *TavviWorkspacePage::transitionFields()
{
    const Json junctions = m_state->exportJunctions();
    if (junctions.empty())
        return nullptr;
    const TavviStrings texts = TavviStrings::of(this);
    const VantleAppTheme &theme = ThemeScope::of(this);
    TavviWorkspacePageState *state = m_state;
    QVBoxLayout *rows = nullptr;
    QWidget *column = plainColumn(&rows, 8);
    column->setObjectName(u"tavvi-transitions"_s);

    auto *heading = new QHBoxLayout;
    heading->setContentsMargins(0, 0, 0, 0);
    QLabel *title = line(texts.junctionHeading());
    title->setFont(theme.textTheme.titleSmall.font());
    // The stretch gives the title the spare width and keeps the reset button at the far end.
    heading->addWidget(title, 1);
    auto *reset = new QPushButton(tavviButtonText(texts.junctionReset()));
    reset->setObjectName(u"tavvi-junction-reset"_s);
    reset->setProperty("variant", u"text"_s);
    // Without stored transitions there is nothing to reset, so the button is off then as well as
    // while the page is blocked.
    reset->setEnabled(!m_state->blocked() && !m_state->media().transitions.isEmpty());
    connect(reset, &QPushButton::clicked, this, [state] { state->resetJunctions(); });
    heading->addWidget(reset);
    rows->addLayout(heading);
    QLabel *intro = line(texts.junctionIntro());
    intro->setFont(theme.textTheme.bodySmall.font());
    rows->addWidget(intro);
    for (const Json &junction : junctions)
        rows->addWidget(new TavviJunctionCard(*m_state, junction, this));
    QLabel *closing = line(texts.junctionClosing());
    closing->setFont(theme.textTheme.bodySmall.font());
    rows->addWidget(closing);
    return column;
}
