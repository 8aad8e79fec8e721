#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

class AccountDeletionPageState;
class AppStrings;
class ModalSelectField;
class QButtonGroup;
class QLabel;
class QRadioButton;
class QVBoxLayout;

// The business organisations the user administers, each with its choice between transferring
// administrator access to a member and closing the organisation. A view over the page's state.
class AccountDeletionBusinessSection : public QWidget
{
    Q_OBJECT

public:
    explicit AccountDeletionBusinessSection(AccountDeletionPageState &state,
                                            QWidget *parent = nullptr);

    // Builds the blocks of the state's organisations in the language given.
    void rebuild(const AppStrings &strings);
    // Selection, enabled state and the member fields from the state.
    void refresh();

private:
    struct Block
    {
        QString organizationId;
        bool hasCandidates = false;
        QButtonGroup *group = nullptr;
        QRadioButton *transfer = nullptr;
        QRadioButton *close = nullptr;
        ModalSelectField *member = nullptr;
    };

    AccountDeletionPageState &m_state;
    QVBoxLayout *m_layout = nullptr;
    QPointer<QWidget> m_card;
    QList<Block> m_blocks;
};
