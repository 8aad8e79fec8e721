#pragma once

#include "features/studio/studio_creation_list_item.h"

#include "platform/scope_follower.h"

#include <QAbstractButton>

#include <functional>

class QLabel;
class QToolButton;

// One recent creation: its icon, title and "stage or template · update time" line, with a
// delete button when a delete action is given. The row is a button that opens the item; its
// objectName is "studio-project-" or "studio-canvas-" and the id.
class StudioCreationCard : public QAbstractButton
{
    Q_OBJECT

public:
    StudioCreationCard(StudioCreationListItem item,
                       QString subtitle,
                       std::function<void()> onDelete,
                       QWidget *parent = nullptr);

    static QString keyOf(const StudioCreationListItem &item);

    QToolButton *deleteButton() const { return m_delete; }
    QString subtitle() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void refreshStyle();
    void refreshTexts();

    StudioCreationListItem m_item;
    QLabel *m_icon = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_subtitle = nullptr;
    QToolButton *m_delete = nullptr;
    ScopeFollower m_scopes{
        this, ScopeFollower::each([this] { refreshTexts(); }, [this] { refreshStyle(); })};
};
