#pragma once

#include <QWidget>

#include <functional>

class QVBoxLayout;
class StudioStoryWorkflowPanelState;

// One titled section of the workflow panel: an outlined card with the title in the large
// title style and a report button for the section's content, then the children 12 apart.
class StudioWorkflowSection : public QWidget
{
    Q_OBJECT

public:
    StudioWorkflowSection(StudioStoryWorkflowPanelState &state,
                          const QString &title,
                          QWidget *parent = nullptr);

    QVBoxLayout *column() const { return m_column; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QVBoxLayout *m_column = nullptr;
};
