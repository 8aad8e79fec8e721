#pragma once

#include "platform/scope_follower.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>

class ChatPendingNotice;
class ChatZoomView;
class PageScaffold;
class QLabel;
class QStackedLayout;
class QToolButton;
class ReportedContentController;

// An answer's image on black, zoomed and panned in a viewer, with close, report and save
// buttons above it. While the answer is hidden for the viewer (or the hidden list has not
// loaded) it shows the hidden or the pending notice instead, and it follows the list as it
// changes.
class ChatImagePreviewPage : public QWidget
{
    Q_OBJECT

public:
    struct Inputs
    {
        QString uri;
        // "message:" + session id + ":" + message id.
        QString visibilityKey;
        std::function<QCoro::Task<>()> onSave;
        std::function<QCoro::Task<>()> onReport;
    };

    explicit ChatImagePreviewPage(Inputs inputs, QWidget *parent = nullptr);
    ~ChatImagePreviewPage() override;

    bool isSaving() const { return m_saving; }
    ChatZoomView *zoomView() const { return m_zoom; }
    // The hidden or pending notice is shown instead of the image.
    bool showsNotice() const;
    // Pops the page from its navigator.
    void close();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void setupContent();
    void refresh();
    void refreshTexts();
    void loadImage();
    QCoro::Task<> save();
    QCoro::Task<> report();
    ReportedContentController *controller() const;

    Inputs m_inputs;
    bool m_saving = false;
    bool m_imageRequested = false;
    QStackedLayout *m_stack = nullptr;
    QWidget *m_viewer = nullptr;
    QWidget *m_bar = nullptr;
    ChatZoomView *m_zoom = nullptr;
    QToolButton *m_close = nullptr;
    QToolButton *m_report = nullptr;
    QToolButton *m_save = nullptr;
    PageScaffold *m_noticePage = nullptr;
    QLabel *m_hidden = nullptr;
    ChatPendingNotice *m_pending = nullptr;
    QPointer<ReportedContentController> m_watched;
    ScopeFollower m_scopes{this, ScopeFollower::texts([this] { refreshTexts(); })};
};
