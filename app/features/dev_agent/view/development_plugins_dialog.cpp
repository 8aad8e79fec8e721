/*
 * Shows the plugins of the chosen runtime with buttons to install, uninstall and toggle them, and
 * a field for adding a marketplace. The state object holds the data: controls pass the user's
 * input to it, and its changed signal runs refresh(), which writes texts, visibility and enabled
 * flags and ends in rebuildRows(). The rows are made anew only when their content or the theme
 * changed; otherwise just their buttons are updated. show() wraps the whole life of the dialog,
 * opening the state before the wait and closing it after.
 */
#include "features/dev_agent/view/development_plugins_dialog.h"

#include "core/strings/app_strings.h"
#include "core/theme/theme_scope.h"
#include "core/theme/vantle_tokens.h"
#include "features/dev_agent/dev_agent_texts.h"
#include "features/dev_agent/page/development_plugins_dialog_state.h"
#include "features/dev_agent/view/development_plugin_glyphs.h"
#include "platform/controls/segmented_selector.h"
#include "platform/controls/window_fitted_scroll_area.h"
#include "platform/desktop/app_dialogs.h"
#include "platform/navigation/app_navigator.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

using namespace Qt::StringLiterals;
using namespace VantleToken;
using Glyph = DevelopmentPluginGlyphs::Glyph;

namespace {

constexpr int kIconSize = 18;
constexpr int kWindowMargin = 160;
// These keys tie the selector to the runtime: they name its segments, come back from its chosen
// signal and mark the selected one in refresh().
const QString kCodex = u"codex"_s;
const QString kClaude = u"claude"_s;

// The label has no parent until a layout takes it in. Plain text keeps ids and error messages that
// contain markup characters from being rendered as rich text.
QLabel *wrappingLabel(const QString &name)
{
    auto *label = new QLabel;
    label->setObjectName(name);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// The language is read from the state on each call, so a change of language shows with the next
// refresh().
DevAgentTexts textsOf(const DevelopmentPluginsDialogState &state)
{
    return DevAgentTexts(state.chinese() ? AppStrings::chinese() : AppStrings::english());
}

} // namespace

DevelopmentPluginsDialog::DevelopmentPluginsDialog(DevelopmentPluginsDialogState *state,
                                                   QWidget *parent)
    : QWidget(parent), m_state(state)
{
    setObjectName(u"development-plugins"_s);
    setFixedWidth(kWidth);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(kPaddingXl, kPaddingXl, kPaddingXl, kPaddingL);
    outer->setSpacing(kPaddingM);
    m_title = wrappingLabel(u"development-plugins-title"_s);
    outer->addWidget(m_title);

    auto *body = new QWidget;
    body->setAutoFillBackground(false);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kPaddingS);

    m_runtime = new SegmentedSelector(u"development-plugins-runtime-"_s);
    m_runtime->setObjectName(u"development-plugins-runtime"_s);
    // The tool names read the same in both languages.
    m_runtime->setSegments({{.key = kCodex, .label = u"Codex"_s, .accessibleName = {}},
                            {.key = kClaude, .label = u"Claude Code"_s, .accessibleName = {}}});
    connect(m_runtime, &SegmentedSelector::chosen, this, [this](const QString &key) {
        // A key other than kClaude selects Codex.
        if (m_state)
            m_state->selectRuntime(key == kClaude ? DevelopmentPluginRuntime::Claude
                                                  : DevelopmentPluginRuntime::Codex);
        // Sets the selector back to the runtime the state now holds, without waiting for its
        // changed signal.
        refresh();
    });
    column->addWidget(m_runtime);
    m_note = wrappingLabel(u"development-plugins-note"_s);
    m_note->setProperty("tone", u"muted"_s);
    column->addWidget(m_note);
    column->addSpacing(kPaddingS);

    m_sourceLabel = wrappingLabel(u"development-plugins-source-label"_s);
    column->addWidget(m_sourceLabel);
    m_source = new QLineEdit;
    m_source->setObjectName(u"development-plugins-source"_s);
    m_sourceLabel->setBuddy(m_source);
    // textEdited fires for the user's edits only, so the setText() in refresh() does not come back
    // here as input.
    connect(m_source, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (m_state)
            m_state->setSource(text);
    });
    // There is no busy check here: refresh() disables the field while busy, and a disabled field
    // takes no Enter key.
    connect(m_source, &QLineEdit::returnPressed, this, [this] {
        if (m_state)
            m_state->addMarketplace();
    });
    column->addWidget(m_source);
    m_sourceHelp = wrappingLabel(u"development-plugins-source-help"_s);
    m_sourceHelp->setProperty("tone", u"muted"_s);
    column->addWidget(m_sourceHelp);
    m_addMarketplace = new QPushButton;
    m_addMarketplace->setObjectName(u"development-plugins-add-marketplace"_s);
    connect(m_addMarketplace, &QPushButton::clicked, this, [this] {
        if (m_state)
            m_state->addMarketplace();
    });
    column->addWidget(m_addMarketplace, 0, Qt::AlignLeft);

    m_busy = new QProgressBar;
    m_busy->setObjectName(u"development-plugins-busy"_s);
    // An empty range turns the bar into an indeterminate one, as there is no progress to measure.
    m_busy->setRange(0, 0);
    m_busy->setTextVisible(false);
    m_busy->setFixedHeight(4);
    column->addWidget(m_busy);
    m_error = wrappingLabel(u"development-plugins-error"_s);
    m_error->setProperty("tone", u"error"_s);
    column->addWidget(m_error);
    m_refresh = new QPushButton;
    m_refresh->setObjectName(u"development-plugins-refresh"_s);
    connect(m_refresh, &QPushButton::clicked, this, [this] {
        if (m_state)
            m_state->refresh();
    });
    column->addWidget(m_refresh, 0, Qt::AlignLeft);
    m_empty = wrappingLabel(u"development-plugins-empty"_s);
    m_empty->setProperty("tone", u"muted"_s);
    column->addWidget(m_empty);
    m_rows = new QWidget;
    m_rows->setObjectName(u"development-plugins-rows"_s);
    m_rowLayout = new QVBoxLayout(m_rows);
    m_rowLayout->setContentsMargins(0, 0, 0, 0);
    m_rowLayout->setSpacing(kPaddingS);
    column->addWidget(m_rows);
    column->addStretch(1);

    // Only the body scrolls; the title and the close button lie in the outer layout and stay in
    // view.
    auto *scroll = new WindowFittedScrollArea(body, kWindowMargin);
    scroll->setObjectName(u"development-plugins-scroll"_s);
    outer->addWidget(scroll, 1);

    m_close = new QPushButton;
    m_close->setObjectName(u"development-plugins-close"_s);
    m_close->setProperty("variant", u"text"_s);
    m_close->setMinimumSize(kControlHeight, kControlHeight);
    connect(m_close, &QPushButton::clicked, this, &DevelopmentPluginsDialog::closeDialog);
    outer->addWidget(m_close, 0, Qt::AlignRight);

    if (m_state) {
        // With this as the context, the connection ends when the dialog is destroyed.
        connect(m_state, &DevelopmentPluginsDialogState::changed, this, [this] { refresh(); });
    }
    // Both calls write to the widgets without checking them, so every widget has to exist by now.
    refresh();
    applyTheme();
}

void DevelopmentPluginsDialog::closeDialog()
{
    // The state can refuse to close, and then nothing happens. Without a state the dialog is still
    // taken off the navigator.
    if (m_state && !m_state->canClose())
        return;
    if (m_state)
        m_state->close();
    if (AppNavigator *navigator = AppNavigator::of(this))
        navigator->pop();
}

void DevelopmentPluginsDialog::refresh()
{
    if (!m_state)
        return;
    const DevelopmentPluginsDialogState &state = *m_state;
    const DevAgentTexts texts = textsOf(state);
    const bool busy = state.busy();
    m_title->setText(texts.pluginsDialogTitle());
    m_runtime->setSelected(state.claude() ? kClaude : kCodex);
    m_runtime->setChoosingEnabled(!busy);
    m_note->setText(state.claude() ? texts.pluginsClaudeNote() : texts.pluginsCodexNote());
    m_sourceLabel->setText(texts.marketplaceSource());
    m_source->setAccessibleName(texts.marketplaceSource());
    // Written only when it differs, since setText() moves the cursor to the end and clears the
    // undo history, which would disturb someone typing in the middle of the text.
    if (m_source->text() != state.source())
        m_source->setText(state.source());
    m_source->setEnabled(!busy);
    m_sourceHelp->setText(texts.marketplaceSourceHelp());
    // Room for two lines of the label's current font and 2 px more: a line spacing of 16 gives 34.
    m_sourceHelp->setMaximumHeight(m_sourceHelp->fontMetrics().lineSpacing() * 2 + 2);
    m_addMarketplace->setText(texts.addMarketplace());
    m_addMarketplace->setEnabled(!busy);
    m_busy->setVisible(busy);
    m_busy->setAccessibleName(texts.updatingPlugins());
    // An error is held back while busy, so the busy bar, the error with its retry button, and the
    // empty note never show together.
    const bool failed = !busy && state.error().has_value();
    m_error->setVisible(failed);
    m_error->setText(state.error().value_or(QString()));
    m_refresh->setVisible(failed);
    m_refresh->setText(texts.refreshPlugins());
    m_empty->setVisible(!busy && !failed && state.plugins().isEmpty());
    m_empty->setText(texts.noPlugins());
    m_close->setText(texts.closePlugins());
    m_close->setEnabled(state.canClose());
    rebuildRows();
}

void DevelopmentPluginsDialog::rebuildRows()
{
    if (!m_state)
        return;
    // The same rows: only their buttons follow the busy state, so focus stays where it is.
    QStringList shown{m_state->claude() ? u"claude"_s : u"codex"_s,
                      m_state->chinese() ? u"zh"_s : u"en"_s};
    // One string per plugin with all that its row depends on: an installed but disabled plugin "a"
    // gives "a|10". The runtime and the language lead the list because they change buttons and
    // texts even when the plugins are the same.
    for (const DevelopmentPluginsDialogState::Plugin &plugin : m_state->plugins())
        shown << plugin.id + u'|' + QString::number(plugin.installed) +
                     QString::number(plugin.enabled);
    // Kept across the busy time, in which the disabled buttons give the focus away.
    if (QWidget *focused = QApplication::focusWidget(); focused && m_rows->isAncestorOf(focused))
        m_focusedRow = focused->parentWidget()->property("pluginId").toString();
    // An equal list means every row still fits; m_restyled forces new rows regardless, as the list
    // says nothing about the theme.
    if (shown == m_shownRows && !m_restyled) {
        const QList<QToolButton *> tools = m_rows->findChildren<QToolButton *>();
        for (QToolButton *tool : tools)
            tool->setEnabled(!m_state->busy());
        // A disabled button cannot take the focus, so the row is remembered until the busy time is
        // over.
        if (!m_state->busy() && !m_focusedRow.isEmpty()) {
            for (QToolButton *tool : tools) {
                // The first button of the row that is not hidden gets the focus; where there is a
                // toggle, that comes before the uninstall button.
                if (tool->parentWidget()->property("pluginId").toString() == m_focusedRow &&
                    !tool->isHidden()) {
                    tool->setFocus(Qt::OtherFocusReason);
                    break;
                }
            }
            // Cleared even when no row matched, so that a later refresh does not pull the focus
            // away from somewhere else.
            m_focusedRow.clear();
        }
        return;
    }
    m_shownRows = shown;
    m_restyled = false;
    // A keyboard user keeps their place: the row of the focused button gets the focus back.
    const QString focusedId = std::exchange(m_focusedRow, QString());
    // A layout item does not own its widget, so the two are deleted separately.
    while (QLayoutItem *item = m_rowLayout->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            // Hidden at once, because the deletion waits for the event loop. It has to wait: a
            // click on a row's button can change the state and lead here while that button is
            // still handling the click.
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    const DevelopmentPluginsDialogState &state = *m_state;
    const DevAgentTexts texts = textsOf(state);
    for (const DevelopmentPluginsDialogState::Plugin &plugin : state.plugins()) {
        auto *row = new QWidget;
        row->setObjectName(u"development-plugin-row"_s);
        // The focus code above reads this from a button's parent, so the buttons must stay direct
        // children of the row.
        row->setProperty("pluginId", plugin.id);
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(kPaddingS);
        auto *words = new QVBoxLayout;
        words->setSpacing(0);
        QLabel *id = wrappingLabel(u"development-plugin-id"_s);
        id->setText(plugin.id);
        words->addWidget(id);
        QLabel *status = wrappingLabel(u"development-plugin-state"_s);
        status->setProperty("tone", u"muted"_s);
        // The enabled flag counts only for an installed plugin.
        status->setText(!plugin.installed ? texts.pluginAvailable()
                        : plugin.enabled  ? texts.pluginInstalledEnabled()
                                          : texts.pluginInstalledDisabled());
        words->addWidget(status);
        line->addLayout(words, 1);
        const auto button = [this, row](const QString &name, Glyph glyph, const QString &tip) {
            auto *tool = new QToolButton(row);
            tool->setObjectName(name);
            // The colours are fixed when the icon is made, which is why a theme change needs new
            // rows.
            tool->setIcon(DevelopmentPluginGlyphs::icon(glyph, kIconSize, this));
            tool->setIconSize(QSize(kIconSize, kIconSize));
            tool->setToolTip(tip);
            tool->setAccessibleName(tip);
            tool->setMinimumSize(kControlHeight, kControlHeight);
            tool->setAutoRaise(true);
            tool->setFocusPolicy(Qt::StrongFocus);
            tool->setEnabled(!m_state->busy());
            return tool;
        };
        // The handlers outlive this loop and the state's list may change meanwhile, so they
        // capture copies and not the plugin itself.
        const QString pluginId = plugin.id;
        // Only installed plugins of the Claude runtime can be switched on and off; other rows have
        // a single button.
        if (state.claude() && plugin.installed) {
            const bool enabled = plugin.enabled;
            QToolButton *toggle =
                button(u"development-plugin-toggle"_s,
                       enabled ? Glyph::pause : Glyph::play,
                       enabled ? texts.disablePlugin(pluginId) : texts.enablePlugin(pluginId));
            // The captured flag stays current because it is part of the row's string: when it
            // changes, the row and this handler are made anew.
            connect(toggle, &QToolButton::clicked, this, [this, pluginId, enabled] {
                if (m_state)
                    m_state->setEnabled(pluginId, !enabled);
            });
            line->addWidget(toggle);
        }
        const bool installed = plugin.installed;
        // Each row has this button, to uninstall what is installed and to install the rest.
        QToolButton *action =
            button(installed ? u"development-plugin-uninstall"_s : u"development-plugin-install"_s,
                   installed ? Glyph::remove : Glyph::download,
                   installed ? texts.uninstallPlugin(pluginId) : texts.installPlugin(pluginId));
        connect(action, &QToolButton::clicked, this, [this, pluginId, installed] {
            if (!m_state)
                return;
            if (installed)
                m_state->uninstall(pluginId);
            else
                m_state->install(pluginId);
        });
        line->addWidget(action);
        m_rowLayout->addWidget(row);
        // The focus goes to this button even if the toggle had it before, since a row may have
        // lost its toggle.
        if (!focusedId.isEmpty() && pluginId == focusedId)
            action->setFocus(Qt::OtherFocusReason);
    }
}

void DevelopmentPluginsDialog::applyTheme()
{
    const VantleAppTheme &theme = ThemeScope::of(this);
    m_title->setFont(theme.textTheme.headlineSmall.font());
    m_note->setFont(theme.textTheme.bodySmall.font());
    m_sourceHelp->setFont(theme.textTheme.bodySmall.font());
    m_error->setFont(theme.textTheme.bodySmall.font());
    m_empty->setFont(theme.textTheme.bodyMedium.font());
    // The icons take the new theme's colours.
    m_restyled = true;
    // The list of shown rows is unchanged by a new theme, so without the flag this call would only
    // update the enabled states.
    rebuildRows();
}

// The state must not be null, as it is opened without a check. It may be destroyed during the
// wait, so afterwards it is reached through the guarded pointer only.
QCoro::Task<> DevelopmentPluginsDialog::show(QWidget *page, DevelopmentPluginsDialogState *state)
{
    const QPointer<DevelopmentPluginsDialogState> guarded(state);
    auto *dialog = new DevelopmentPluginsDialog(state, page);
    AppDialogOptions options;
    // A click beside the dialog would close it without asking canClose(), which closeDialog()
    // does.
    options.barrierDismissible = false;
    options.useRootNavigator = false;
    // Opened after the dialog is constructed, so that a changed signal sent from here on already
    // reaches refresh().
    state->open();
    QCoro::Task<std::optional<QVariant>> shown = showAppDialog(page, dialog, std::move(options));
    // Resumes when the dialog has ended; its result is not used.
    co_await std::move(shown);
    if (guarded)
        guarded->close();
}
