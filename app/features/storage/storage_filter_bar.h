/*
 * Declares the bar as a thin view: it keeps a reference to the page state and exposes its inner
 * controls through getters. Texts and styling are refreshed by separate methods, both handed to
 * the scope follower as callbacks, while refresh() is open to outside callers.
 */
#pragma once

#include "platform/scope_follower.h"

#include <QWidget>

class ModalSelectField;
class QAction;
class QButtonGroup;
class QLineEdit;
class QToolButton;
class StoragePageState;

// The search box, collection, sort, page size and layout controls over the artifact area.
// It shows the state and hands every change to it.
class StorageFilterBar : public QWidget
{
    Q_OBJECT

public:
    explicit StorageFilterBar(StoragePageState &state, QWidget *parent = nullptr);

    void refresh();

    QLineEdit *searchField() const { return m_search; }
    ModalSelectField *collectionField() const { return m_collection; }
    ModalSelectField *sortField() const { return m_sort; }
    ModalSelectField *pageSizeField() const { return m_pageSize; }
    QToolButton *sortDirectionButton() const { return m_direction; }
    QToolButton *manageCollectionsButton() const { return m_manageCollections; }

private:
    void refreshTexts();
    void refreshStyle();

    // Held by reference and not owned, so the state must outlive the bar.
    StoragePageState &m_state;
    QLineEdit *m_search = nullptr;
    QAction *m_searchIcon = nullptr;
    QAction *m_clear = nullptr;
    ModalSelectField *m_collection = nullptr;
    QToolButton *m_manageCollections = nullptr;
    ModalSelectField *m_sort = nullptr;
    QToolButton *m_direction = nullptr;
    ModalSelectField *m_pageSize = nullptr;
    QWidget *m_layoutButtons = nullptr;
    QButtonGroup *m_layoutGroup = nullptr;
    bool m_refreshing = false;
    // Declared after the control pointers: members initialise in declaration order, so these hold
    // null, not garbage, before callbacks capturing this are handed out.
    ScopeFollower m_scopes{
        this, ScopeFollower::each([this] { refreshTexts(); }, [this] { refreshStyle(); })};
};
