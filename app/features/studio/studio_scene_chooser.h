#pragma once

#include "features/studio/texts/studio_workflow_texts.h"

#include "core/json.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

class QListView;
class QStringListModel;

// Opens the "Choose scene" list over context: one row per scene, showing its "title". Completes
// with the chosen scene's "id" (empty when that is not a text), or none on "Close".
QCoro::Task<std::optional<QString>> showStudioSceneChooser(QWidget *context, QList<Json> scenes);

// The content of showStudioSceneChooser. A row is chosen by a click, by Return on the current
// row or by a screen reader's press.
class StudioSceneChooser : public QWidget
{
    Q_OBJECT

public:
    StudioSceneChooser(const StudioWorkflowTexts &texts,
                       QList<Json> scenes,
                       QWidget *parent = nullptr);

    QListView *list() const { return m_list; }
    void choose(int row);

private:
    QList<Json> m_scenes;
    QStringListModel *m_model = nullptr;
    QListView *m_list = nullptr;
};
