/*
 * Fills a select and a button from the versions in the state's draft, and sends a choice made in
 * either back to the state as a version change. The row keeps no version data of its own: each
 * changed() of the state runs refresh(), which sets options, value, lock and texts again. Both
 * controls meet in change(), where the select passes the chosen id and the button passes none.
 */
#include "features/studio/tavvi/tavvi_version_picker.h"

#include "features/studio/shared/tavvi/tavvi_document.h"
#include "features/studio/shared/tavvi/tavvi_versions.h"
#include "features/studio/tavvi/tavvi_strings.h"
#include "features/studio/tavvi/tavvi_workspace_page_state.h"

#include "core/detached_task.h"
#include "core/theme/theme_scope.h"
#include "core/theme/vantle_color_scheme.h"
#include "core/theme/vantle_tokens.h"
#include "platform/controls/lucide_glyphs.h"
#include "platform/desktop/modal_select_field.h"
#include "platform/desktop/modal_select_option.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QToolButton>

using namespace Qt::StringLiterals;

TavviVersionPicker::TavviVersionPicker(TavviWorkspacePageState &state,
                                       std::function<void()> beforeChange,
                                       QWidget *parent)
    : QWidget(parent), m_state(state), m_beforeChange(std::move(beforeChange))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(VantleToken::kPaddingS);
    m_select = new ModalSelectField(this);
    m_select->setObjectName(u"tavvi-version-picker"_s);
    m_select->setDense(true);
    m_select->setOnChangedAs<QString>([this](const QString &id) { change(id); });
    row->addWidget(m_select, 1);
    m_new = new QToolButton(this);
    m_new->setObjectName(u"tavvi-new-version"_s);
    m_new->setAutoRaise(true);
    connect(m_new, &QToolButton::clicked, this, [this] { change(std::nullopt); });
    row->addWidget(m_new);
    connect(&m_state, &TavviWorkspacePageState::changed, this, &TavviVersionPicker::refresh);
    // The row has not heard a changed() yet, so the first fill is made by hand.
    refresh();
}

void TavviVersionPicker::refresh()
{
    const TavviStrings texts = TavviStrings::of(this);
    const Json &draft = m_state.draft();
    QList<ModalSelectOption> options;
    for (const Json &version : tavviRows(tavviVersions(draft))) {
        // A version with an empty label is listed as V1 instead of as a blank row.
        const QString label = JsonRead::string(version, "label");
        options.append(ModalSelectOption::of(JsonRead::string(version, "id"),
                                             label.isEmpty() ? u"V1"_s : label));
    }
    m_select->setLabel(texts.versionPicker());
    m_select->setOptions(options);
    // The value comes from the draft, not from the last choice, so a switch the state does not
    // carry out is undone at the next refresh.
    m_select->setValue(tavviVersionId(draft));
    const bool enabled = !m_state.blocked();
    m_select->setEnabled(enabled);
    m_new->setEnabled(enabled);
    m_new->setToolTip(texts.versionNew());
    m_new->setAccessibleName(texts.versionNew());
    m_new->setIcon(LucideGlyphs::icon(LucideGlyphs::kPlus,
                                      kIconSize,
                                      ThemeScope::of(this).scheme.onSurfaceVariant,
                                      devicePixelRatioF()));
}

void TavviVersionPicker::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Texts and theme are looked up from the widget's place in the tree, and a new parent may
    // bring others.
    if (event->type() == QEvent::ParentChange)
        refresh();
}

void TavviVersionPicker::change(const std::optional<QString> &id)
{
    // beforeChange may close the sheet holding this row.
    TavviWorkspacePageState &state = m_state;
    // The callback is copied as well as the reference: if the picker is destroyed during the call,
    // m_beforeChange goes with it, so nothing from here on may touch a member.
    const std::function<void()> beforeChange = m_beforeChange;
    if (beforeChange)
        beforeChange();
    runDetached(state.changeVersion(id), u"tavvi version change"_s);
}
