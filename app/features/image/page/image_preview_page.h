#pragma once

#include "platform/scope_follower.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class ImageCreationPageState;
class ImageSurface;
class ImageZoomView;
class PageAppBar;
class QLabel;
class QStackedWidget;
class QToolButton;

// One studio image full screen, pushed on the page's navigator: close, report and save in its
// bar, the image zoomable and pannable in its body; a reported image shows the hidden notice.
class ImagePreviewPage : public QWidget
{
    Q_OBJECT

public:
    struct Image
    {
        QString url;
        std::optional<QString> storageKey;
        QString fileName;
        std::optional<QString> placeholderUrl;
        // A result of this page's generation: reportable without a storage key.
        bool generated = false;
    };

    ImagePreviewPage(ImageCreationPageState &state, Image image, QWidget *parent = nullptr);
    ~ImagePreviewPage() override;

    // Pushes the preview on context's navigator; completes when it is closed.
    static QCoro::Task<> open(QWidget *context, ImageCreationPageState &state, Image image);

    bool showsHiddenNotice() const;
    ImageZoomView *zoomView() const { return m_zoom; }
    ImageSurface *surface() const { return m_surface; }

private:
    void refreshTexts();
    void refresh();
    void close();
    QCoro::Task<> report();

    QPointer<ImageCreationPageState> m_state;
    Image m_image;
    PageAppBar *m_bar = nullptr;
    QToolButton *m_close = nullptr;
    QToolButton *m_report = nullptr;
    QToolButton *m_save = nullptr;
    QStackedWidget *m_body = nullptr;
    QLabel *m_hidden = nullptr;
    ImageZoomView *m_zoom = nullptr;
    ImageSurface *m_surface = nullptr;
    bool m_closing = false;
    QMetaObject::Connection m_reportedConnection;
    ScopeFollower m_scopes{this, ScopeFollower::both([this] { refreshTexts(); })};
};
