#pragma once

#include "features/image/uploaded_reference_image.h"

#include "platform/scope_follower.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class ImageAdvancedParameters;
class ImageCreationPageState;
class ImageScenarioControls;
class ModalSelectField;
class QHBoxLayout;
class QLabel;
class QPlainTextEdit;
class QPushButton;

// The editor of the studio page: the scenario title, the references with their upload and
// gallery buttons, the prompt, the scenario controls, the model, output ratio and image count,
// the advanced parameters, and reset and generate. Built once; every refresh shows the state.
class ImageEditorCard : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kThumbnail = 112;
    static constexpr int kMaxPrompt = 2000;

    explicit ImageEditorCard(ImageCreationPageState &state, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void refresh();
    void refreshTexts();
    void rebuildReferences();

    QPointer<ImageCreationPageState> m_state;
    QLabel *m_title = nullptr;
    QLabel *m_referenceHeading = nullptr;
    QLabel *m_referenceCount = nullptr;
    QWidget *m_strip = nullptr;
    QHBoxLayout *m_stripRow = nullptr;
    QList<ImageStudio::UploadedReferenceImage> m_shownReferences;
    QPushButton *m_upload = nullptr;
    QPushButton *m_gallery = nullptr;
    QLabel *m_referenceNote = nullptr;
    QPlainTextEdit *m_prompt = nullptr;
    ImageScenarioControls *m_controls = nullptr;
    ModalSelectField *m_model = nullptr;
    QLabel *m_modelNote = nullptr;
    ModalSelectField *m_output = nullptr;
    ModalSelectField *m_count = nullptr;
    ImageAdvancedParameters *m_advanced = nullptr;
    QPushButton *m_reset = nullptr;
    QPushButton *m_generate = nullptr;
    QLabel *m_assessment = nullptr;
    ScopeFollower m_scopes{this, ScopeFollower::both([this] { refreshTexts(); })};
};
