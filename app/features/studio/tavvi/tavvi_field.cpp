/*
 * Reports typed text to a callback and then to the page state, while bind() can run on every
 * redraw without disturbing the typing. Nothing is reported until bind() has supplied a callback.
 */
#include "features/studio/tavvi/tavvi_field.h"

#include "features/studio/tavvi/tavvi_workspace_page_state.h"

#include "platform/controls/counted_text_field.h"

#include <QVBoxLayout>

#include <utility>

TavviField::TavviField(TavviWorkspacePageState &state,
                       const QString &labelText,
                       Options options,
                       QWidget *parent)
    : QWidget(parent), m_state(state), m_options(options)
{
    const int lines = std::max(1, options.lines);
    m_input = new CountedTextField(CountedTextField::Counting::utf16Units,
                                   options.maxLength,
                                   options.minLines > 0 ? std::min(options.minLines, lines)
                                   : lines == 1         ? 1
                                                        : std::min(3, lines),
                                   lines,
                                   this);
    m_input->setLabel(labelText);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_input);
    connect(m_input, &CountedTextField::textChanged, this, [this] {
        // Text written by bind() is not an edit and must not reach the callback or the state.
        if (m_seeding || !m_onChanged)
            return;
        m_onChanged(m_input->text());
        m_state.fieldEdited();
    });
}

void TavviField::bind(const QString &fieldKey, const QString &value, OnChanged onChanged)
{
    m_onChanged = std::move(onChanged);
    setEnabled(!(m_options.shared ? m_state.sharedBlocked() : m_state.blocked()));
    // m_bound lets the first call seed the text even when fieldKey is empty, like the initial
    // m_fieldKey.
    if (m_bound && fieldKey == m_fieldKey)
        return;
    m_bound = true;
    m_fieldKey = fieldKey;
    m_seeding = true;
    m_input->setText(value);
    m_seeding = false;
}
