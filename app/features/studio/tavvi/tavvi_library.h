#pragma once

#include "features/studio/tavvi/tavvi_library_state.h"

#include "platform/scope_follower.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;
class QVBoxLayout;
class TavviLibraryCard;

// The uploaded-image library in an asset's card: the heading and its explanation, the upload
// button, the progress and error lines, and one card per image in upload order. Pictures come
// through the image cache of the nearest scope.
class TavviLibrary : public QWidget
{
    Q_OBJECT

public:
    TavviLibrary(TavviAuthoringService authoring,
                 TavviLibraryInputs inputs,
                 QWidget *parent = nullptr);

    // The inputs of a workspace rebuild.
    void setInputs(TavviLibraryInputs inputs);
    // In place of the platform's file dialog.
    void setFilePicker(TavviLibraryState::Picker picker);

    TavviLibraryState *state() const { return m_state; }
    QList<TavviLibraryCard *> cards() const { return m_cards; }

private:
    void refresh();
    void syncCards();

    QPointer<TavviLibraryState> m_state;
    QLabel *m_heading = nullptr;
    QLabel *m_explanation = nullptr;
    QPushButton *m_upload = nullptr;
    QProgressBar *m_progress = nullptr;
    QLabel *m_error = nullptr;
    QPushButton *m_reload = nullptr;
    QVBoxLayout *m_cardColumn = nullptr;
    QList<TavviLibraryCard *> m_cards;
    ScopeFollower m_scopes{this, ScopeFollower::both([this] { refresh(); })};
};
