#pragma once

#include <QString>
#include <QWidget>

#include <functional>

class CountedTextField;

// A labelled text field of a tool block, counted in UTF-16 units. It is given its value on
// every rebuild but takes it only for a new identity or a text that differs, so typing through
// the rebuild that each change causes keeps focus, cursor, undo history and any input method
// composition. A field of n lines above one grows to n + 2.
class TavviKeyedField : public QWidget
{
    Q_OBJECT

public:
    using OnChanged = std::function<void(const QString &text)>;

    TavviKeyedField(const QString &name,
                    int maxLength,
                    int lines,
                    OnChanged onChanged,
                    QWidget *parent = nullptr);

    void bind(const QString &identity, const QString &label, const QString &value, bool enabled);
    const QString &identity() const { return m_identity; }
    CountedTextField *input() const { return m_input; }

private:
    CountedTextField *m_input = nullptr;
    OnChanged m_onChanged;
    QString m_identity;
    bool m_seeding = false;
};
