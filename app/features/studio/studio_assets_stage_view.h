#pragma once

#include "core/json.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class QPushButton;
class QVBoxLayout;
class StudioStoryWorkflowPanel;

// The assets stage's sections: characters and assets, the visual style with its preview
// images, the missing assets and one card per asset with its candidates and voices. Made
// again only when what they show changed (compared as JSON).
class StudioAssetsStageView : public QWidget
{
    Q_OBJECT

public:
    explicit StudioAssetsStageView(StudioStoryWorkflowPanel &panel, QWidget *parent = nullptr);

    // Rebuilds when the shown data changed; force rebuilds (a new language).
    void refresh(bool force = false);
    // "Restore asset" follows busy and the pending reload.
    void refreshControls();

private:
    void build();
    QWidget *overviewSection();
    QWidget *styleSection();
    QWidget *previewSection(const Json &image);
    QWidget *missingSection();
    QWidget *assetCard(const Json &asset);
    QWidget *previewImage(const QString &url, QWidget *parent);

    StudioStoryWorkflowPanel &m_panel;
    QVBoxLayout *m_column = nullptr;
    QPointer<QWidget> m_body;
    Json m_input;
    QList<QPointer<QPushButton>> m_restores;
};
