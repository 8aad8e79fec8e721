#pragma once

#include <QString>
#include <QStringView>

#include <span>

// One row of a label table: a code as the server or an option list sends it, and its label
// in both languages. Tables of these are constants in the label sources.
struct CodeLabel
{
    QStringView code;
    QStringView english;
    QStringView chinese;
};

// The row whose code equals code exactly, or nullptr.
constexpr const CodeLabel *findCodeLabel(std::span<const CodeLabel> table, QStringView code)
{
    for (const CodeLabel &row : table) {
        if (row.code == code)
            return &row;
    }
    return nullptr;
}

// A QString over a label of the constant tables, without copying it. The tables are string
// literals, so the text outlives every copy and ends in a null character.
inline QString staticText(QStringView text)
{
    return QString::fromRawData(text.data(), text.size());
}
