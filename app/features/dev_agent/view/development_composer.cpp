/*
 * Builds the message box of a project chat: attachment chips, the text field, and a row of attach,
 * voice, access, model, retry and send controls. The draft belongs to m_chat. Edits leave the
 * field through fieldTextChanged() and fieldCaretMoved(), outside changes return through
 * takeDraft(), and m_settingText keeps the second from being taken for the first. The state's
 * changed signal runs refresh(), which reads m_state and m_chat again. Key events pass
 * eventFilter() first, so paste and the suggestion list get them before the field inserts text or
 * sends.
 */
#include "features/dev_agent/view/development_composer.h"

#include "core/detached_task.h"
#include "core/theme/theme_scope.h"
#include "features/dev_agent/engine/development_access.h"
#include "features/dev_agent/page/ai_development_page_state.h"
#include "features/dev_agent/page/project_workspace.h"
#include "features/dev_agent/view/development_attach_menu.h"
#include "features/dev_agent/view/development_composer_glyphs.h"
#include "features/dev_agent/view/development_voice_button.h"
#include "features/dev_agent/view/development_workspace_texts.h"
#include "platform/controls/composer_text_edit.h"
#include "platform/controls/wrap_layout.h"
#include "platform/desktop/desktop_popover_route.h"
#include "platform/desktop/modal_select_field.h"
#include "platform/desktop/modal_select_option.h"
#include "platform/navigation/app_navigator.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;
using Glyph = DevelopmentComposerGlyphs::Glyph;

namespace {

constexpr int kGap = 8;
constexpr int kIcon = 20;
constexpr int kAttachMenuGap = 6;
constexpr int kAccessMenuWidth = 284;
constexpr int kModelMenuWidth = 256;
// Upper limits for the two select fields in the row; fitSelects() goes below them when the group
// is narrow.
constexpr int kAccessCap = 184;
constexpr int kModelCap = 176;
// The model menu gets its search box from seven models on; the default entry is not counted.
constexpr int kSearchableAbove = 6;

Glyph kindGlyph(DevelopmentAttachmentKind kind)
{
    switch (kind) {
    case DevelopmentAttachmentKind::file:
        return Glyph::document;
    case DevelopmentAttachmentKind::image:
        return Glyph::picture;
    case DevelopmentAttachmentKind::folder:
        return Glyph::folder;
    }
    // Reached only by a value outside the named kinds. The switch has no default label, so
    // compilers can warn when a new kind is left out.
    return Glyph::document;
}

// The theme is looked up through widget, so icons have to be made again after a theme change. The
// disabled variant is the onSurface colour at 38 percent opacity.
QIcon glyphIcon(Glyph glyph, const QWidget *widget, const QColor &color)
{
    const VantleColorScheme &scheme = ThemeScope::of(widget).scheme;
    QColor disabled = scheme.onSurface;
    disabled.setAlphaF(0.38);
    return DevelopmentComposerGlyphs::icon(glyph, kIcon, color, disabled, widget);
}

QToolButton *iconButton(const QString &name, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setAutoRaise(true);
    button->setIconSize(QSize(kIcon, kIcon));
    // A starting size only: the chips' remove buttons lower it to 24.
    button->setMinimumSize(36, 36);
    return button;
}

} // namespace

// state is used by reference for the composer's whole life and must outlive it. The order of
// construction matters, since several steps below rely on widgets made earlier.
DevelopmentComposer::DevelopmentComposer(AiDevelopmentPageState &state,
                                         std::shared_ptr<ProjectWorkspace> chat,
                                         SpeechEngine &speech,
                                         QWidget *parent)
    : QFrame(parent), m_state(state), m_chat(std::move(chat))
{
    setObjectName(u"ai-development-composer"_s);
    setFrameShape(QFrame::NoFrame);
    setAttribute(Qt::WA_StyledBackground);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 8, 12, 8);
    column->setSpacing(6);

    m_chips = new QWidget(this);
    m_chips->setObjectName(u"ai-development-composer-chips"_s);
    m_chipsLayout = new WrapLayout(6, m_chips);
    m_chipsLayout->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_chips);

    // No send key preference here: Enter sends, Shift+Enter breaks the line.
    m_field = new ComposerTextEdit(this);
    m_field->setObjectName(u"ai-development-composer-field"_s);
    m_field->setFrameShape(QFrame::NoFrame);
    m_field->setContextMenuPolicy(Qt::DefaultContextMenu);
    // Loaded before the signals below are connected, because fieldTextChanged() goes on to
    // controls that do not exist yet.
    takeDraft();
    m_field->installEventFilter(this);
    m_field->setOnSend([this]() {
        if (!m_locked && canSend())
            send();
    });
    connect(m_field, &QPlainTextEdit::textChanged, this, [this]() { fieldTextChanged(); });
    connect(m_field, &QPlainTextEdit::cursorPositionChanged, this, [this]() { fieldCaretMoved(); });
    // A selection can change while the cursor position stays the same, for instance when it is
    // cleared, so both signals are watched.
    connect(m_field, &QPlainTextEdit::selectionChanged, this, [this]() { fieldCaretMoved(); });
    connect(&m_state, &AiDevelopmentPageState::draftReplaced, this, [this](ProjectWorkspace *chat) {
        // The signal names the chat it concerns; a replaced draft of another chat must not
        // overwrite this field.
        if (chat == m_chat.get())
            takeDraft();
    });
    column->addWidget(m_field, 1);

    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kGap);
    m_group = new QWidget(this);
    auto *group = new WrapLayout(kGap, m_group);
    group->setContentsMargins(0, 0, 0, 0);

    m_attach = iconButton(u"ai-development-attach"_s, m_group);
    connect(m_attach, &QToolButton::clicked, this, [this]() { toggleAttachMenu(); });
    group->addWidget(m_attach);

    m_voice = new DevelopmentVoiceButton(m_field, speech, m_group);
    m_voice->setIconSize(QSize(kIcon, kIcon));
    m_voice->setMinimumSize(36, 36);
    m_voice->setOnFailed(
        [this]() { m_state.showError(DevelopmentWorkspaceTexts::of(this).voiceInputFailed()); });
    // Listening changes the button's glyph and background, and both are set in refreshStyle().
    connect(m_voice, &DevelopmentVoiceButton::listeningChanged, this, [this]() { refreshStyle(); });
    group->addWidget(m_voice);

    m_accessSelect = new ModalSelectField(m_group);
    m_accessSelect->setObjectName(u"ai-development-access"_s);
    m_accessSelect->setCompactWidth(kAccessMenuWidth);
    m_accessSelect->setSearchable(false);
    m_accessSelect->setOnChangedAs<DevelopmentAccess>(
        [this](const DevelopmentAccess &access) { m_state.selectAccess(access); });
    group->addWidget(m_accessSelect);

    m_modelSelect = new ModalSelectField(m_group);
    m_modelSelect->setObjectName(u"ai-development-model"_s);
    m_modelSelect->setCompactWidth(kModelMenuWidth);
    m_modelSelect->setOnChangedAs<QString>(
        [this](const QString &model) { m_state.selectModel(model); });
    group->addWidget(m_modelSelect);

    m_retry = iconButton(u"ai-development-retry-models"_s, m_group);
    connect(m_retry, &QToolButton::clicked, this, [this]() { m_state.loadModels(); });
    group->addWidget(m_retry);

    m_send = iconButton(u"ai-development-send"_s, this);
    m_send->setAutoRaise(false);
    connect(m_send, &QToolButton::clicked, this, [this]() {
        if (canSend())
            send();
    });

    row->addWidget(m_group, 1);
    // Bottom alignment keeps the send button on the last line when the group beside it wraps onto
    // several.
    row->addWidget(m_send, 0, Qt::AlignBottom);
    column->addLayout(row);

    connect(&m_state, &AiDevelopmentPageState::changed, this, [this]() { refresh(); });
    // The first full pass comes last, because it touches the controls created above.
    refreshTexts();
    refreshStyle();
    refresh();
}

DevelopmentComposer::~DevelopmentComposer() = default;

DevelopmentAttachMenu *DevelopmentComposer::attachMenu() const
{
    // A popped menu lingers until its deferred deletion; it no longer counts as open.
    if (!m_attachMenu)
        return nullptr;
    const AppNavigator *navigator = AppNavigator::of(m_attachMenu);
    return navigator && navigator->routeOf(m_attachMenu) ? m_attachMenu.data() : nullptr;
}

void DevelopmentComposer::toggleAttachMenu()
{
    if (DevelopmentAttachMenu *open = attachMenu()) {
        // attachMenu() returns a menu only if it has a navigator, so the pointer is not tested
        // again. The menu is popped only when nothing lies on top of it.
        if (AppNavigator *navigator = AppNavigator::of(open); navigator->isCurrent(open))
            navigator->pop();
        return;
    }
    AppNavigator *navigator = AppNavigator::rootOf(this);
    if (!navigator)
        return;
    const VantleColorScheme &scheme = ThemeScope::of(this).scheme;
    QList<DevelopmentAttachMenu::Entry> entries;
    for (DevelopmentAttachmentKind kind : {DevelopmentAttachmentKind::file,
                                           DevelopmentAttachmentKind::image,
                                           DevelopmentAttachmentKind::folder})
        entries.append({kind,
                        m_state.attachmentLabel(kind),
                        glyphIcon(kindGlyph(kind), this, scheme.onSurfaceVariant)});
    auto *menu = new DevelopmentAttachMenu(entries, this);
    menu->setAccessibleName(DevelopmentWorkspaceTexts::of(this).addAttachments());
    const QSize limits = DevelopmentAttachMenu::outerLimits(window()->size());
    const int padding = DesktopPopoverPanelStyle::menu(ThemeScope::of(this)).padding;
    // The limits describe the outer panel, so its padding is taken off on both sides: with a
    // padding of 8, a width of 184 leaves 168 for the menu. A window smaller than the padding
    // gives 0, not a negative size.
    menu->setFixedWidth(std::max(0, limits.width() - 2 * padding));
    menu->setMaximumHeight(std::max(0, limits.height() - 2 * padding));
    connect(menu, &DevelopmentAttachMenu::chosen, this, [this](DevelopmentAttachmentKind kind) {
        // addAttachments() is a coroutine with nobody here to await it, so it is started detached.
        runDetached(m_state.addAttachments(kind));
    });
    DesktopPopoverOptions options;
    options.anchor = m_attach;
    options.gap = kAttachMenuGap;
    // The width rule is the window's, so nothing is kept free around the panel.
    options.insetPadding = 0;
    options.panelStyle = &DesktopPopoverPanelStyle::menu;
    options.name = u"ai-development-attach-menu"_s;
    // Remembered so that the next press of the button finds the open menu and closes it instead of
    // opening a second one.
    m_attachMenu = menu;
    AppRoute route = desktopPopoverRoute(navigator, this, menu, options);
    // Closing is watched through the menu itself; the result carries nothing.
    QCoro::Task<AppNavigator::Result> pending = navigator->push(std::move(route));
    Q_UNUSED(pending);
}

// Locking reaches further than the enabled flags: refresh() also rebuilds the chips, which lose
// their remove buttons while locked.
void DevelopmentComposer::setLocked(bool locked)
{
    if (m_locked == locked)
        return;
    m_locked = locked;
    refresh();
}

bool DevelopmentComposer::canSend() const
{
    if (m_locked || m_state.loadingModels() || m_state.attaching() || m_state.pasting())
        return false;
    // White space alone is not a message, but one attachment is enough: "  " without attachments
    // cannot be sent, "  " with one file can.
    return !m_chat->input.trimmed().isEmpty() || !m_chat->attachments.isEmpty();
}

// Does not test canSend() itself; both callers do so first.
void DevelopmentComposer::send()
{
    m_state.run();
    // The state empties the draft it took.
    if (m_field->toPlainText() != m_chat->input)
        takeDraft();
    refresh();
}

// Reads the field as a draft value. The start is never greater than the end, so the direction of a
// selection is lost: dragging from 5 back to 2 gives 2 and 5.
DraftValue DevelopmentComposer::fieldValue() const
{
    const QTextCursor cursor = m_field->textCursor();
    // toPlainText gives Shift+Enter's line separator as a plain line break, one for one.
    DraftValue value;
    value.text = m_field->toPlainText();
    value.selectionStart = cursor.selectionStart();
    value.selectionEnd = cursor.selectionEnd();
    return value;
}

// Copies the chat's draft into the field. The text goes first, because the positions count in the
// new text, and equal text is left alone so that only the selection moves. m_settingText is set
// throughout, so the signals fired on the way are not reported as the user's edits.
void DevelopmentComposer::takeDraft()
{
    const DraftValue value = m_chat->draftValue();
    m_settingText = true;
    if (m_field->toPlainText() != value.text)
        m_field->replaceText(value.text);
    QTextCursor cursor = m_field->textCursor();
    cursor.setPosition(int(value.selectionStart));
    // KeepAnchor leaves the anchor at the start position and stretches the selection to the end.
    cursor.setPosition(int(value.selectionEnd), QTextCursor::KeepAnchor);
    m_field->setTextCursor(cursor);
    m_settingText = false;
}

// Sends each change of the text to the chat, by one of three ways. Only ordinary typing goes
// through editDraft(); the other two store the value directly.
void DevelopmentComposer::fieldTextChanged()
{
    const DraftValue value = fieldValue();
    if (m_settingText || m_voice->isWriting()) {
        // Dictation, a send or the state's own rewrite: stored, not analysed.
        m_chat->setDraftValue(value);
    } else if (m_field->isComposing()) {
        // The input method composes: no menu opens from a draft being composed.
        m_chat->setDraftValue(value);
        m_state.closeMention(m_chat);
    } else {
        m_state.editDraft(m_chat, value);
    }
    // The first character typed or the last one deleted can change whether sending is possible.
    refreshControls();
}

// Reports a move of the caret or selection when the text itself is unchanged. One action can fire
// both connected signals; the second then finds a value equal to the stored draft and stops.
void DevelopmentComposer::fieldCaretMoved()
{
    if (m_settingText)
        return;
    const DraftValue value = fieldValue();
    // An edit moves the caret too; its textChanged stores the value.
    if (value.text != m_chat->input || value == m_chat->draftValue())
        return;
    m_state.moveDraftCaret(m_chat, value);
}

// Offers a key to the suggestion list and returns whether the list takes it. With peek set it only
// asks, which is how a ShortcutOverride is answered before the real key press arrives.
bool DevelopmentComposer::suggestionKey(QKeyEvent *key, bool peek)
{
    using Key = AiDevelopmentPageState::SuggestionKey;
    using Phase = AiDevelopmentPageState::KeyPhase;
    // KeypadModifier is left out on purpose of this mask, so Enter on the keypad still counts,
    // while Shift+Enter goes on to the field as a line break.
    constexpr Qt::KeyboardModifiers held =
        Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    if (m_locked || (key->modifiers() & held) || m_field->isComposing())
        return false;
    Key which = Key::escape;
    switch (key->key()) {
    case Qt::Key_Escape:
        which = Key::escape;
        break;
    case Qt::Key_Up:
        which = Key::up;
        break;
    case Qt::Key_Down:
        which = Key::down;
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        which = Key::enter;
        break;
    case Qt::Key_Tab:
        which = Key::tab;
        break;
    default:
        return false;
    }
    // A held key sends repeated presses (each after a release marked as repeated).
    const Phase phase = key->type() == QEvent::KeyRelease ? Phase::release
                        : key->isAutoRepeat()             ? Phase::repeat
                                                          : Phase::press;
    // A ShortcutOverride comes ahead of a press, so the question is put for the press phase.
    if (peek)
        return m_state.suggestionKeyDecision(m_chat, which, Phase::press).handled;
    return m_state.handleSuggestionKey(m_chat, which, phase);
}

void DevelopmentComposer::paste()
{
    // The fallback may run after this method has returned, when the field could be gone, hence the
    // guarded pointer.
    QPointer<ComposerTextEdit> field = m_field;
    std::function<void()> fallback = [field]() {
        if (field)
            field->paste();
    };
    // The state gets the first chance at the clipboard; the field's ordinary paste is passed along
    // as the fallback.
    runDetached(m_state.pasteAttachment(m_chat, std::move(fallback)));
}

// Takes Qt's standard menu and swaps its Paste action for one that runs paste(), so that the menu
// and the keyboard shortcut behave alike. The caller owns the menu.
QMenu *DevelopmentComposer::fieldMenu(const QPoint &pos)
{
    QMenu *menu = m_field->createStandardContextMenu(pos);
    const QString label = DevelopmentWorkspaceTexts::of(this).paste();
    auto *ours = new QAction(label, menu);
    ours->setObjectName(u"ai-development-paste"_s);
    ours->setShortcut(QKeySequence::Paste);
    connect(ours, &QAction::triggered, this, [this, menu]() {
        menu->hide();
        paste();
    });
    const QList<QAction *> actions = menu->actions();
    // Qt names its standard paste action "edit-paste", so it is found whatever the language of its
    // label.
    const auto standard = std::find_if(actions.begin(), actions.end(), [](QAction *action) {
        return action->objectName() == u"edit-paste"_s;
    });
    if (standard != actions.end()) {
        // Qt's own label is kept to match the rest of the menu; ours is used only when no standard
        // action was found.
        ours->setText((*standard)->text());
        // Follows the lock alone. The standard action's state tells only whether the field could
        // paste, which says nothing about an attachment.
        ours->setEnabled(!m_locked);
        // Inserted before the standard action is removed, since that action marks the place.
        menu->insertAction(*standard, ours);
        menu->removeAction(*standard);
    } else {
        menu->addAction(ours);
    }
    return menu;
}

bool DevelopmentComposer::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_field) {
        // Accepting a ShortcutOverride tells Qt that the field wants the key, so no window
        // shortcut takes it and it arrives as a normal KeyPress. Both events therefore pass here.
        if (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(event);
            if (key->matches(QKeySequence::Paste)) {
                key->accept();
                // The same keystroke came by as a ShortcutOverride already; acting on both would
                // paste twice.
                if (event->type() == QEvent::KeyPress)
                    paste();
                return true;
            }
            // After the modifier and preedit checks, before Enter sends.
            if (suggestionKey(key, event->type() == QEvent::ShortcutOverride)) {
                key->accept();
                return true;
            }
        } else if (event->type() == QEvent::KeyRelease) {
            // Releases are passed on too, as the state tells press, repeat and release apart.
            if (suggestionKey(static_cast<QKeyEvent *>(event), false)) {
                event->accept();
                return true;
            }
        } else if (event->type() == QEvent::InputMethod) {
            // A non-empty preedit string means composing is under way. The event is not consumed,
            // so the field still receives it.
            if (!static_cast<QInputMethodEvent *>(event)->preeditString().isEmpty())
                m_state.closeMention(m_chat);
        } else if (event->type() == QEvent::FocusOut) {
            // A window switch or the field's own context menu is no move away from the field;
            // suggestion rows take no focus, so pressing one never lands here.
            const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
                m_state.closeMention(m_chat);
        } else if (event->type() == QEvent::ContextMenu) {
            auto *request = static_cast<QContextMenuEvent *>(event);
            QMenu *menu = fieldMenu(request->pos());
            // popup() returns at once, so the menu has to delete itself when it closes.
            menu->setAttribute(Qt::WA_DeleteOnClose);
            menu->popup(request->globalPos());
            // Consumed, or the field would open its own standard menu as well.
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}

// Brings the widgets in line with the state. The field is rewritten only when its text differs, so
// an unrelated change leaves the caret where it is.
void DevelopmentComposer::refresh()
{
    if (!m_settingText && m_field->toPlainText() != m_chat->input)
        takeDraft();
    rebuildChips();
    refreshSelects();
    refreshControls();
}

void DevelopmentComposer::rebuildChips()
{
    // takeAt() hands over the layout item but not the widget in it, so each is deleted separately.
    // The widgets go at once, which is why a chip's own button must not call this directly.
    while (QLayoutItem *item = m_chipsLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const DevelopmentWorkspaceTexts texts = DevelopmentWorkspaceTexts::of(this);
    const VantleColorScheme &scheme = ThemeScope::of(this).scheme;
    for (const DevelopmentAttachment &attachment : std::as_const(m_chat->attachments)) {
        auto *chip = new QFrame(m_chips);
        chip->setObjectName(u"ai-development-chip"_s);
        chip->setProperty("path", attachment.path);
        chip->setStyleSheet(u"#ai-development-chip { background: %1; border-radius: 8px; }"_s.arg(
            scheme.surfaceContainerHighest.name(QColor::HexArgb)));
        auto *line = new QHBoxLayout(chip);
        // The right margin shrinks to 2 when a remove button fills that side, and is 8 when the
        // chip ends with its name.
        line->setContentsMargins(8, 4, m_locked ? 8 : 2, 4);
        line->setSpacing(6);
        auto *icon = new QLabel(chip);
        icon->setPixmap(
            glyphIcon(kindGlyph(attachment.kind), this, scheme.onSurfaceVariant).pixmap(16, 16));
        line->addWidget(icon);
        auto *name = new QLabel(chip);
        name->setMaximumWidth(200);
        // Shortened to the same 200 pixels as the label's maximum width; the tool tip keeps the
        // full name.
        name->setText(name->fontMetrics().elidedText(attachment.name, Qt::ElideRight, 200));
        name->setToolTip(attachment.name);
        line->addWidget(name);
        if (!m_locked) {
            QToolButton *remove = iconButton(u"ai-development-chip-remove"_s, chip);
            remove->setMinimumSize(24, 24);
            remove->setIconSize(QSize(14, 14));
            remove->setIcon(glyphIcon(Glyph::close, this, scheme.onSurfaceVariant));
            remove->setToolTip(texts.removeAttachment());
            remove->setAccessibleName(texts.removeAttachment() + u' ' + attachment.name);
            // Copied, because attachment refers to an element of the list that the handler
            // changes.
            const QString path = attachment.path;
            connect(remove, &QToolButton::clicked, this, [this, path]() {
                // Removes by path, so entries sharing a path go together. The list is changed
                // directly in the chat, which is why the handler asks for a refresh itself.
                m_chat->attachments.removeIf(
                    [&path](const DevelopmentAttachment &item) { return item.path == path; });
                // Deferred: the button that was pressed goes with the rebuild.
                QMetaObject::invokeMethod(
                    this, [this]() { refresh(); }, Qt::QueuedConnection);
            });
            line->addWidget(remove);
        }
        m_chipsLayout->addWidget(chip);
        // A child created under a parent that is already visible stays hidden until it is shown.
        chip->show();
    }
    // Hidden when empty, so the column keeps no space for it above the field.
    m_chips->setVisible(!m_chat->attachments.isEmpty());
}

// Builds both option lists afresh, since their labels, icons and descriptions depend on the
// language, the theme and the state.
void DevelopmentComposer::refreshSelects()
{
    const DevelopmentWorkspaceTexts texts = DevelopmentWorkspaceTexts::of(this);
    const VantleColorScheme &scheme = ThemeScope::of(this).scheme;
    const bool claude = m_state.usesClaude();
    m_accessSelect->setLabel(texts.accessPermissions());
    m_accessSelect->setOptions({
        [&]() {
            auto option = ModalSelectOption::of(DevelopmentAccess::workspaceWrite,
                                                texts.accessWorkspaceWrite(),
                                                claude ? texts.accessWorkspaceWriteClaude()
                                                       : texts.accessWorkspaceWriteCodex());
            option.leading = glyphIcon(Glyph::shield, this, scheme.onSurfaceVariant);
            return option;
        }(),
        [&]() {
            auto option = ModalSelectOption::of(DevelopmentAccess::readOnly,
                                                texts.accessReadOnly(),
                                                texts.accessReadOnlyDescription());
            option.leading = glyphIcon(Glyph::lock, this, scheme.onSurfaceVariant);
            return option;
        }(),
        [&]() {
            auto option = ModalSelectOption::of(
                DevelopmentAccess::fullAccess, texts.accessFull(), texts.accessFullDescription());
            option.leading = glyphIcon(Glyph::warningShield, this, scheme.onSurfaceVariant);
            return option;
        }(),
    });
    m_accessSelect->setValue(QVariant::fromValue(m_state.access()));

    // The catalogue of another organisation counts as none.
    const bool current = m_state.modelsOrg() && m_state.modelsOrg() == m_state.currentOrgId();
    const QList<QPair<QString, QString>> models =
        current ? m_state.models() : QList<QPair<QString, QString>>{};
    QString defaultLabel;
    if (m_state.loadingModels()) {
        defaultLabel = texts.loadingModels();
    } else {
        // When the state names a default model that is in the list, the first entry shows that
        // model's name; otherwise it keeps the general label.
        const auto named = std::find_if(models.begin(), models.end(), [this](const auto &model) {
            return m_state.defaultModel() && model.first == *m_state.defaultModel();
        });
        defaultLabel =
            named == models.end() ? texts.defaultModel() : texts.defaultModelNamed(named->second);
    }
    // The first entry has an empty id and matches a selection that names no model.
    QList<ModalSelectOption> options{
        ModalSelectOption::of(QString(), defaultLabel, texts.recommendedModel())};
    bool known = false;
    const QString selected = m_state.selectedModel();
    for (const auto &[id, name] : models) {
        known = known || id == selected;
        options.append(ModalSelectOption::of(
            id, name, m_state.claudeModels().contains(id) ? u"Claude Code"_s : QString()));
    }
    // A chosen model missing from the list is added under its bare id, so the field can still show
    // it. With "m9" selected and no models loaded, the options are the default entry and "m9".
    if (!selected.isEmpty() && !known)
        options.append(ModalSelectOption::of(selected, selected));
    m_modelSelect->setLabel(texts.planModels());
    m_modelSelect->setSearchable(models.size() > kSearchableAbove);
    m_modelSelect->setOptions(options);
    m_modelSelect->setValue(QVariant::fromValue(selected));
    m_modelSelect->setEnabled(!m_state.loadingModels());
    // Offered only when loading is over and the current organisation has no models to show.
    m_retry->setVisible(!m_state.loadingModels() && models.isEmpty());
}

// The light part of a refresh: it only sets enabled flags and rebuilds nothing, so it can run on
// every change of the text.
void DevelopmentComposer::refreshControls()
{
    m_field->setEnabled(!m_locked);
    m_attach->setEnabled(!m_locked && !m_state.attaching());
    m_voice->setEnabled(!m_locked);
    // Follows the state's busy flag and not the lock, unlike the field, attach and voice controls.
    m_retry->setEnabled(!m_state.busy());
    m_send->setEnabled(canSend());
}

void DevelopmentComposer::refreshTexts()
{
    const DevelopmentWorkspaceTexts texts = DevelopmentWorkspaceTexts::of(this);
    m_field->setPlaceholderText(texts.composerHint());
    m_field->setAccessibleName(texts.composerHint());
    m_attach->setToolTip(texts.addAttachments());
    m_attach->setAccessibleName(texts.addAttachments());
    m_voice->setTooltips(texts.voiceInput(), texts.stopVoiceInput());
    m_retry->setToolTip(texts.retryLoadingModels());
    m_retry->setAccessibleName(texts.retryLoadingModels());
    m_send->setToolTip(texts.send());
    m_send->setAccessibleName(texts.send());
    // The chips and options contain texts of their own, so they are rebuilt in the new language.
    rebuildChips();
    refreshSelects();
}

void DevelopmentComposer::refreshStyle()
{
    const VantleColorScheme &scheme = ThemeScope::of(this).scheme;
    setStyleSheet(
        u"#ai-development-composer { background: %1; border: 1px solid %2; border-radius: 16px; }"_s
            .arg(scheme.surfaceContainerLow.name(QColor::HexArgb),
                 scheme.outlineVariant.name(QColor::HexArgb)));
    m_field->setStyleSheet(u"QPlainTextEdit { background: transparent; border: none; }"_s);
    m_attach->setIcon(glyphIcon(Glyph::add, this, scheme.onSurfaceVariant));
    const bool listening = m_voice->isListening();
    m_voice->setIcon(glyphIcon(listening ? Glyph::stop : Glyph::microphone,
                               this,
                               listening ? scheme.primary : scheme.onSurfaceVariant));
    // A radius of 18 is half the button's minimum size of 36, which makes the background a circle.
    // An empty style sheet takes it away when listening stops.
    m_voice->setStyleSheet(listening
                               ? u"QToolButton { background: %1; border-radius: 18px; }"_s.arg(
                                     scheme.primaryContainer.name(QColor::HexArgb))
                               : QString());
    m_retry->setIcon(glyphIcon(Glyph::refresh, this, scheme.onSurfaceVariant));
    m_send->setIcon(glyphIcon(Glyph::arrowUp, this, scheme.onPrimary));
    QColor disabled = scheme.onSurface;
    // The disabled fill is fainter than the glyph on it, 12 against 38 percent, so the arrow stays
    // readable.
    disabled.setAlphaF(0.12);
    m_send->setStyleSheet(
        u"QToolButton { background: %1; border: none; border-radius: 18px; }"
        "QToolButton:disabled { background: %2; }"_s.arg(scheme.primary.name(QColor::HexArgb),
                                                         disabled.name(QColor::HexArgb)));
    // Chips and options hold icons and colours made from the old theme, so they are built again.
    rebuildChips();
    refreshSelects();
}

void DevelopmentComposer::fitSelects()
{
    const int width = m_group->width();
    // Below 240 each field may use the full width and wraps onto its own line; from there on they
    // share it. At 300 each gets (300 - 8) / 2 = 146; at 400 the share of 196 is cut to 184 and
    // 176 by the caps.
    const int share = width < 240 ? width : (width - kGap) / 2;
    m_accessSelect->setMaximumWidth(std::min(share, kAccessCap));
    m_modelSelect->setMaximumWidth(std::min(share, kModelCap));
}

// The share depends on the group's width, so it is worked out again after each resize.
void DevelopmentComposer::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    fitSelects();
}

QSize DevelopmentComposer::sizeHint() const
{
    return QFrame::sizeHint();
}
