#pragma once

#include <QCoroTask>
#include <QList>
#include <QWidget>

#include <memory>

class ManageCollectionsSheetState;
class ModalSelectField;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

// "Manage collections": the name of a new collection (160 characters, with its counter; Enter
// creates), the type for an organisation admin, the create button, the status line and one
// row per collection with its delete button where it may be deleted. A view over
// ManageCollectionsSheetState, which it owns.
class StorageManageCollectionsSheet : public QWidget
{
    Q_OBJECT

public:
    explicit StorageManageCollectionsSheet(std::unique_ptr<ManageCollectionsSheetState> state,
                                           QWidget *parent = nullptr);

    // Opens the sheet over context's window; done when it closes.
    static QCoro::Task<> open(QWidget *context, std::unique_ptr<ManageCollectionsSheetState> state);

    ManageCollectionsSheetState *state() const { return m_state; }
    QLineEdit *nameField() const { return m_name; }
    QLabel *counter() const { return m_counter; }
    ModalSelectField *typeField() const { return m_type; }
    QPushButton *createButton() const { return m_create; }
    QLabel *messageLabel() const { return m_message; }
    QLabel *emptyLabel() const { return m_empty; }
    // The delete button of the collection's row, or null.
    QToolButton *deleteButton(const QString &collectionId) const;

private:
    void refresh();
    void rebuildRows();
    QCoro::Task<> submit();

    ManageCollectionsSheetState *m_state = nullptr;
    QLineEdit *m_name = nullptr;
    QLabel *m_counter = nullptr;
    ModalSelectField *m_type = nullptr;
    QPushButton *m_create = nullptr;
    QLabel *m_message = nullptr;
    QLabel *m_empty = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_rows = nullptr;
    QVBoxLayout *m_rowsLayout = nullptr;
    QList<QToolButton *> m_deleteButtons;
    QList<QString> m_shownIds;
};
