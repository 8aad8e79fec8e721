#pragma once

#include <QWidget>

#include <functional>

class ModalSelectField;
class QToolButton;
class TavviWorkspacePageState;

// The row of the current episode's production versions: the version select and the button
// that starts a new version. Both are locked while the episode's edits are.
class TavviVersionPicker : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kIconSize = 20;

    // beforeChange, when given, runs before every switch (a sheet closes, say).
    explicit TavviVersionPicker(TavviWorkspacePageState &state,
                                std::function<void()> beforeChange = {},
                                QWidget *parent = nullptr);

    // Takes the versions, the current one and the lock from the state.
    void refresh();
    ModalSelectField *select() const { return m_select; }
    QToolButton *newVersion() const { return m_new; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void change(const std::optional<QString> &id);

    TavviWorkspacePageState &m_state;
    std::function<void()> m_beforeChange;
    ModalSelectField *m_select = nullptr;
    QToolButton *m_new = nullptr;
};
