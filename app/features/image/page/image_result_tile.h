#pragma once

#include "features/image/image_generation_result.h"

#include "platform/scope_follower.h"

#include <QWidget>

#include <functional>

class ImageSurface;
class QToolButton;

// One generated image: an outlined card, the picture (thumbnail, else the image, covering)
// opening the preview, and under it at the end the report, preview, save and export buttons.
class ImageResultTile : public QWidget
{
    Q_OBJECT

public:
    struct Actions
    {
        std::function<void()> open;
        std::function<void()> report;
        // Empty: not offered.
        std::function<void()> save;
        std::function<void()> exportIcon;
    };

    static constexpr int kButtonRow = 40;

    ImageResultTile(const ImageStudio::ImageGenerationResult &result,
                    Actions actions,
                    QWidget *parent = nullptr);

    ImageSurface *surface() const { return m_surface; }
    // The buttons in their order: report, preview, save, export.
    QList<QToolButton *> buttons() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void refreshTexts();
    QToolButton *addButton(const QString &name, std::function<void()> action);

    ImageStudio::ImageGenerationResult m_result;
    Actions m_actions;
    ImageSurface *m_surface = nullptr;
    QToolButton *m_report = nullptr;
    QToolButton *m_preview = nullptr;
    QToolButton *m_save = nullptr;
    QToolButton *m_export = nullptr;
    ScopeFollower m_scopes{this, ScopeFollower::both([this] { refreshTexts(); })};
};
