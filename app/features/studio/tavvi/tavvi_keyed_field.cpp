/*
 * Wraps a counted text field so that user edits reach the callback and values set by the owner do
 * not. bind may be called on every rebuild: it updates label and enabled state each time, but
 * touches the text only where it differs.
 */
#include "features/studio/tavvi/tavvi_keyed_field.h"

#include "platform/controls/counted_text_field.h"

#include <QVBoxLayout>

#include <algorithm>
#include <utility>

TavviKeyedField::TavviKeyedField(
    const QString &name, int maxLength, int lines, OnChanged onChanged, QWidget *parent)
    : QWidget(parent), m_onChanged(std::move(onChanged))
{
    setObjectName(name);
    // Zero or negative lines count as one, which stays at one line; 3 lines may grow to 5.
    const int shown = std::max(1, lines);
    m_input = new CountedTextField(
        CountedTextField::Counting::utf16Units, maxLength, shown, shown == 1 ? 1 : shown + 2, this);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_input);
    connect(m_input, &CountedTextField::textChanged, this, [this] {
        if (!m_seeding && m_onChanged)
            m_onChanged(m_input->text());
    });
}

void TavviKeyedField::bind(const QString &identity,
                           const QString &label,
                           const QString &value,
                           bool enabled)
{
    m_input->setLabel(label);
    setEnabled(enabled);
    if (identity == m_identity && m_input->text() == value)
        return;
    m_identity = identity;
    // A new identity with the same text needs no setText.
    if (m_input->text() == value)
        return;
    // setText raises textChanged, and the flag keeps that from being reported as typing.
    m_seeding = true;
    m_input->setText(value);
    m_seeding = false;
}
