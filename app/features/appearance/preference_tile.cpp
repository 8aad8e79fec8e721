/*
 * A click runs advance, which hands the option after m_current to the callback. m_current moves
 * only with the next setContent, so two taps before that hand over the same option.
 */
#include "features/appearance/preference_tile.h"

PreferenceTile::PreferenceTile(SettingsGlyphs::Glyph icon, QWidget *parent)
    : SettingsListRow(icon, QString(), parent)
{
    setTrailingGlyph(SettingsGlyphs::Glyph::cycle);
    connect(this, &QAbstractButton::clicked, this, &PreferenceTile::advance);
}

void PreferenceTile::setContent(const QString &title,
                                const QString &valueLabel,
                                const QList<int> &options,
                                int current,
                                Change onChange)
{
    setTitle(title);
    setSubtitle(valueLabel);
    m_options = options;
    m_current = current;
    m_onChange = std::move(onChange);
    // With fewer than two options there is nothing to step to.
    setEnabled(m_options.size() >= 2);
}

std::optional<int> PreferenceTile::nextOption(const QList<int> &options, int current)
{
    if (options.isEmpty())
        return std::nullopt;
    const qsizetype index = options.indexOf(current);
    if (index < 0)
        return options.constFirst();
    // The remainder wraps the end to the start: with three options, index 2 gives 3 % 3 = 0.
    return options.at((index + 1) % options.size());
}

void PreferenceTile::advance()
{
    if (m_options.size() < 2 || !m_onChange)
        return;
    if (const std::optional<int> next = nextOption(m_options, m_current))
        m_onChange(*next);
}
