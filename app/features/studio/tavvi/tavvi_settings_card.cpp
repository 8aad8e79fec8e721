/*
 * Shows the settings of a project as a column of fields and passes choices on to the page state.
 * Each changed() of the state, a loaded style cover and the scopes all lead to refresh(), which
 * writes every text, value and lock again from the state. Edits travel back through the handlers,
 * either into editDraft() or through a method of the state, so the card keeps no settings of its
 * own, only the loaded covers. Because refresh() runs so often, setting a control from the state
 * must not count as an edit.
 */
#include "features/studio/tavvi/tavvi_settings_card.h"

#include "features/studio/shared/tavvi/tavvi_read.h"
#include "features/studio/tavvi/tavvi_field.h"
#include "features/studio/tavvi/tavvi_strings.h"
#include "features/studio/tavvi/tavvi_style_cover.h"
#include "features/studio/tavvi/tavvi_style_option.h"
#include "features/studio/tavvi/tavvi_version_picker.h"
#include "features/studio/tavvi/tavvi_workspace_page_parts.h"
#include "features/studio/tavvi/tavvi_workspace_page_state.h"

#include "core/images/image_cache_scope.h"
#include "core/images/image_file_cache.h"
#include "core/theme/theme_scope.h"
#include "core/theme/vantle_app_theme.h"
#include "platform/cached_network_image.h"
#include "platform/controls/counted_text_field.h"
#include "platform/desktop/modal_select_field.h"

#include <QCheckBox>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

const QStringList kRatios = {u"16:9"_s, u"9:16"_s, u"3:4"_s, u"4:3"_s, u"1:1"_s};

ModalSelectField *selectField(const QString &key)
{
    auto *field = new ModalSelectField;
    field->setObjectName(key);
    return field;
}

} // namespace

TavviSettingsCard::TavviSettingsCard(TavviWorkspacePageState &state, QWidget *parent)
    : QWidget(parent), m_state(state)
{
    setObjectName(u"tavvi-settings-card"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    m_versions = new TavviVersionPicker(state);
    m_title = new TavviField(state,
                             TavviStrings::of(this).tavviName(),
                             {.lines = 1, .maxLength = kTitleLimit, .shared = true});
    m_title->setObjectName(u"tavvi-edit-title"_s);
    m_style = selectField(u"tavvi-edit-style"_s);
    m_style->setSearchable(true);
    m_ratio = selectField(u"tavvi-edit-ratio"_s);
    QList<ModalSelectOption> ratios;
    for (const QString &ratio : kRatios)
        ratios.append(ModalSelectOption::of(ratio, ratio));
    // The ratios read the same in every language and do not depend on the session, so they are set
    // once; the options of the other selects are rebuilt in refresh().
    m_ratio->setOptions(ratios);
    m_chat = selectField(u"tavvi-model-chat"_s);
    m_image = selectField(u"tavvi-model-image"_s);
    m_video = selectField(u"tavvi-model-video"_s);
    m_resolution = selectField(u"tavvi-resolution"_s);
    m_subtitles = new QCheckBox;
    m_subtitles->setObjectName(u"tavvi-subtitles"_s);
    connect(m_subtitles, &QCheckBox::toggled, this, [this](bool on) {
        // toggled() also fires when refresh() sets the box. If the state has just turned subtitles
        // on, setChecked(true) arrives here with a value equal to the state's and is dropped;
        // without the test it would be written back as an edit.
        if (on != m_state.media().autoSubtitles)
            m_state.setAutoSubtitles(on);
    });
    m_subtitlesLine = tavviPlainLabel(u"tavvi-subtitles-line"_s);
    // The box and its line share one widget, so they count as one row, 2 pixels apart instead of
    // the column's 8.
    auto *subtitles = new QWidget;
    auto *subtitlesColumn = new QVBoxLayout(subtitles);
    subtitlesColumn->setContentsMargins(0, 0, 0, 0);
    subtitlesColumn->setSpacing(2);
    subtitlesColumn->addWidget(m_subtitles);
    subtitlesColumn->addWidget(m_subtitlesLine);
    // The last control made, so the null test on m_note in refresh() covers those above it. Create
    // new controls before this one.
    m_note = tavviPlainLabel(u"tavvi-settings-note"_s);

    // The thirteen rows, gaps included, in their order.
    column->addWidget(m_versions);
    column->addWidget(m_title);
    column->addWidget(m_style);
    column->addSpacing(kGap);
    column->addWidget(m_ratio);
    column->addSpacing(kGap);
    column->addWidget(m_chat);
    column->addWidget(m_image);
    column->addWidget(m_video);
    column->addWidget(m_resolution);
    column->addSpacing(kGap);
    column->addWidget(subtitles);
    column->addWidget(m_note);

    connect(&m_state, &TavviWorkspacePageState::changed, this, [this] { refresh(); });
    refresh();
}

ModalSelectField *TavviSettingsCard::modelSelect(const QString &kind) const
{
    if (kind == u"chat")
        return m_chat;
    if (kind == u"image")
        return m_image;
    // An unknown kind gives nullptr, so callers have to test the result.
    return kind == u"video" ? m_video : nullptr;
}

// Installs the handler of a select field, or takes it away while locked, so that a choice cannot
// reach the state. It has to run on every refresh: after a lock ends, the field has no handler
// until this sets one again. The change gets the state as an argument, so it need not capture the
// card.
template <typename Change>
void TavviSettingsCard::lockable(ModalSelectField *field, bool locked, Change change)
{
    if (locked) {
        field->setOnChanged({});
        return;
    }
    const QPointer<TavviWorkspacePageState> state(&m_state);
    field->setOnChangedAs<QString>([state, change](const QString &value) {
        if (state)
            change(*state, value);
    });
}

void TavviSettingsCard::loadStyleCover(const QString &url)
{
    // The callback runs refresh(), which asks for the cover of every style again, so load() is
    // called repeatedly with the same addresses and the same store.
    TavviStyleCover::load(this, m_styleCovers, url, [this] { refresh(); });
}

void TavviSettingsCard::refreshModel(ModalSelectField *field,
                                     const QString &kind,
                                     const QString &current)
{
    const TavviStrings texts = TavviStrings::of(this);
    field->setLabel(texts.settingsModel());
    QList<ModalSelectOption> options;
    for (const TavviModel &model : m_state.session().modelsOf(kind))
        options.append(ModalSelectOption::of(model.name, model.displayName));
    field->setOptions(options);
    // A null name means that no model is set and becomes an invalid QVariant, so the field has no
    // value. The test is for null, not empty: value_or(QString()) in refresh() yields null only
    // when the setting is absent or itself null.
    field->setValue(current.isNull() ? QVariant() : QVariant(current));
    lockable(field,
             m_state.sharedBlocked(),
             [kind](TavviWorkspacePageState &state, const QString &name) {
                 state.chooseModel(kind, name);
             });
}

void TavviSettingsCard::refresh()
{
    // The scopes may call before the controls exist.
    if (!m_note)
        return;
    const TavviStrings texts = TavviStrings::of(this);
    const VantleAppTheme &theme = ThemeScope::of(this);
    const Json &draft = m_state.draft();
    const bool blocked = m_state.blocked();
    // Two locks apply: the style and the subtitles follow blocked, while the ratio, the models and
    // the resolution follow shared. A new field needs the one that fits its setting.
    const bool shared = m_state.sharedBlocked();

    m_title->input()->setLabel(texts.tavviName());
    const QPointer<TavviWorkspacePageState> state(&m_state);
    // The key changes with the navigation revision, so revision 4 binds as "tavvi-edit-title:4"
    // and refreshes within it pass the same key.
    m_title->bind(u"tavvi-edit-title:"_s + QString::number(m_state.navigation().revision),
                  TavviRead::textOr(draft, "title", QString()),
                  [state](const QString &text) {
                      if (state)
                          state->editDraft()["title"] = text;
                  });

    const QString style = TavviRead::textOr(draft, "style", QString());
    m_style->setLabel(texts.tavviStyle());
    QList<ModalSelectOption> styles;
    for (const TavviStyleOption &option : tavviStyleOptions(m_state.session(), texts, style)) {
        loadStyleCover(option.coverUrl);
        // A cover not loaded yet gives a default value, so the style is listed at once and gets
        // its picture in a later refresh.
        styles.append(option.selectOption(m_styleCovers.value(option.coverUrl)));
    }
    m_style->setOptions(styles);
    m_style->setValue(style);
    lockable(m_style, blocked, [](TavviWorkspacePageState &state, const QString &value) {
        // The draft is written before fieldEdited(), so whatever that call sets off already sees
        // the new style.
        state.editDraft()["style"] = value;
        state.fieldEdited();
    });

    m_ratio->setLabel(texts.tavviRatio());
    m_ratio->setValue(TavviRead::textOr(draft, "ratio", QString()));
    lockable(m_ratio, shared, [](TavviWorkspacePageState &state, const QString &value) {
        state.editDraft()["ratio"] = value;
        state.fieldEdited();
    });

    const TavviModelSettings &models = m_state.modelSettings();
    refreshModel(m_chat, u"chat"_s, models.chatModel.value_or(QString()));
    refreshModel(m_image, u"image"_s, models.imageModel.value_or(QString()));
    refreshModel(m_video, u"video"_s, models.videoModel.value_or(QString()));

    m_resolution->setLabel(texts.settingsResolution());
    QList<ModalSelectOption> resolutions;
    for (const QString &resolution : m_state.videoResolutions())
        resolutions.append(ModalSelectOption::of(resolution, resolution.toUpper()));
    m_resolution->setOptions(resolutions);
    m_resolution->setValue(models.resolution);
    lockable(m_resolution, shared, [](TavviWorkspacePageState &state, const QString &value) {
        state.chooseResolution(value);
    });

    m_subtitles->setText(texts.settingsSubtitles());
    // The box is set from the state on each refresh, so a change that the state did not take over
    // is undone here.
    m_subtitles->setChecked(m_state.media().autoSubtitles);
    m_subtitles->setEnabled(!blocked);
    m_subtitlesLine->setText(texts.settingsSubtitlesLine());
    m_subtitlesLine->setFont(theme.textTheme.bodySmall.font());
    m_note->setText(texts.settingsProductionNote());
    m_note->setFont(theme.textTheme.bodySmall.font());
}
