#pragma once

#include "platform/controls/settings_list_row.h"

#include <QList>

#include <functional>
#include <optional>

// A settings row that steps through a fixed cycle of options: each tap hands the option
// after the current one (the first after the last) to the change operation. Options are the
// integer values of the caller's enumeration.
class PreferenceTile : public SettingsListRow
{
    Q_OBJECT

public:
    using Change = std::function<void(int option)>;

    PreferenceTile(SettingsGlyphs::Glyph icon, QWidget *parent = nullptr);

    // Enabled with at least two options.
    void setContent(const QString &title,
                    const QString &valueLabel,
                    const QList<int> &options,
                    int current,
                    Change onChange);

    // The option after current in options; the first one when current is not among them;
    // none without options.
    static std::optional<int> nextOption(const QList<int> &options, int current);

private:
    void advance();

    QList<int> m_options;
    int m_current = 0;
    Change m_onChange;
};
