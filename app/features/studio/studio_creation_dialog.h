#pragma once

#include "features/studio/shared/studio_canvas_template.h"
#include "features/studio/studio_created_item.h"

#include "core/task_owner.h"

#include <QCoroTask>
#include <QWidget>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class StudioPageState;

// The dialog that names a new story project or canvas and creates it: at most 200
// characters, trimmed; Enter submits; a failure shows under the field and keeps the title.
// Closes with the created item.
class StudioCreationDialog : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kMaxTitleLength = 200;

    StudioCreationDialog(StudioPageState &state,
                         std::optional<StudioCanvasTemplate> canvasTemplate,
                         QWidget *parent = nullptr);

    // Opens it over context, not dismissed by a click beside it.
    static QCoro::Task<std::optional<StudioCreatedItem>>
    show(QWidget *context,
         StudioPageState &state,
         std::optional<StudioCanvasTemplate> canvasTemplate);

    QLineEdit *titleField() const { return m_field; }
    QPushButton *submitButton() const { return m_submit; }
    QPushButton *cancelButton() const { return m_cancel; }
    QLabel *errorLabel() const { return m_error; }
    bool creating() const { return m_creating; }

    QCoro::Task<> submit();

private:
    void refresh();

    StudioPageState &m_state;
    std::optional<StudioCanvasTemplate> m_template;
    bool m_creating = false;
    QLineEdit *m_field = nullptr;
    QLabel *m_error = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_submit = nullptr;
    TaskOwner m_tasks;
};
