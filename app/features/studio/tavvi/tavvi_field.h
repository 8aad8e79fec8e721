#pragma once

#include <QString>
#include <QWidget>

#include <functional>

class CountedTextField;
class TavviWorkspacePageState;

// The workspace's labelled text field. It keeps its text, cursor, undo history and any input
// method composition across the page's redraws: the text is taken from the value only when
// the field's identity changes.
class TavviField : public QWidget
{
    Q_OBJECT

public:
    struct Options
    {
        // 1, 3 or 5.
        int lines = 1;
        int maxLength = 120;
        // A setting of the whole project, locked while shared edits are.
        bool shared = false;
        // The fewest lines shown; 0 for one line, or three for a taller field.
        int minLines = 0;
    };
    using OnChanged = std::function<void(const QString &text)>;

    TavviField(TavviWorkspacePageState &state,
               const QString &labelText,
               Options options,
               QWidget *parent = nullptr);

    // Seeds the text from value when fieldKey is not the field's identity; the lock and the
    // callback follow the state on every call.
    void bind(const QString &fieldKey, const QString &value, OnChanged onChanged);
    const QString &fieldKey() const { return m_fieldKey; }
    CountedTextField *input() const { return m_input; }

private:
    TavviWorkspacePageState &m_state;
    Options m_options;
    CountedTextField *m_input = nullptr;
    QString m_fieldKey;
    OnChanged m_onChanged;
    bool m_seeding = false;
    bool m_bound = false;
};
