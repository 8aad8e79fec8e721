#pragma once

#include "features/chat/scanner/object_scanner_state.h"

#include "platform/scope_follower.h"

#include <QPointer>
#include <QWidget>

class CircularProgressIndicator;
class ObjectRecognitionLabelsOverlay;
class QLabel;
class QPushButton;
class QToolButton;

// The full-window camera page: the preview (or a spinner, or the failure with Retry), the
// target guide, a top bar with close and flashlight, the capture panel with the status line,
// the readiness bar and the shutter, and the recognition labels on top.
class ObjectScannerPage : public QWidget
{
    Q_OBJECT

public:
    ObjectScannerPage(CameraBackend &backend,
                      ObjectScannerState::RecognizeObject recognizeObject,
                      AppLifecycle &lifecycle,
                      QWidget *parent = nullptr);
    ~ObjectScannerPage() override;

    ObjectScannerState *state() const { return m_state; }
    // Opens the details sheet of entry and waits until it closes.
    QCoro::Task<> showRecognitionDetails(ObjectRecognitionLabelEntry entry);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void render();
    void layoutLayers();
    void refreshTexts();
    void followController();

    ObjectScannerState *m_state = nullptr;
    QWidget *m_preview = nullptr;
    CircularProgressIndicator *m_spinner = nullptr;
    QWidget *m_errorView = nullptr;
    QLabel *m_errorIcon = nullptr;
    QLabel *m_errorText = nullptr;
    QPushButton *m_retry = nullptr;
    QWidget *m_guide = nullptr;
    QToolButton *m_close = nullptr;
    QLabel *m_title = nullptr;
    QToolButton *m_torch = nullptr;
    QWidget *m_panel = nullptr;
    QLabel *m_status = nullptr;
    QWidget *m_progress = nullptr;
    QWidget *m_shutter = nullptr;
    ObjectRecognitionLabelsOverlay *m_labels = nullptr;
    QPointer<CameraController> m_followedController;
    QMetaObject::Connection m_frameConnection;
    bool m_labelsEmpty = true;
    ScopeFollower m_scopes{this, ScopeFollower::texts([this] { refreshTexts(); })};
};
