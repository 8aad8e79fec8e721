#pragma once

#include "platform/scope_follower.h"

#include <QHash>
#include <QIcon>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

class ModalSelectField;
class QCheckBox;
class QLabel;
class TavviField;
class TavviVersionPicker;
class TavviWorkspacePageState;

// The creation settings card of the script stage: the episode's version picker, the project
// title, the visual style, the aspect ratio, the chat, image and video models, the video
// resolution, the subtitles switch and the note on step-by-step production. What the current
// episode alone owns (style, subtitles) locks with its edits; what every episode shares
// locks while any episode has an active task.
class TavviSettingsCard : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kTitleLimit = 120;
    static constexpr int kGap = 12;

    explicit TavviSettingsCard(TavviWorkspacePageState &state, QWidget *parent = nullptr);

    void refresh();
    TavviVersionPicker *versionPicker() const { return m_versions; }
    TavviField *titleField() const { return m_title; }
    ModalSelectField *styleSelect() const { return m_style; }
    ModalSelectField *ratioSelect() const { return m_ratio; }
    // "chat", "image" or "video".
    ModalSelectField *modelSelect(const QString &kind) const;
    ModalSelectField *resolutionSelect() const { return m_resolution; }
    QCheckBox *subtitlesSwitch() const { return m_subtitles; }

private:
    void refreshModel(ModalSelectField *field, const QString &kind, const QString &current);
    void loadStyleCover(const QString &url);
    // The change callback while unlocked, none (a disabled select) while locked.
    template <typename Change> void lockable(ModalSelectField *field, bool locked, Change change);

    TavviWorkspacePageState &m_state;
    TavviVersionPicker *m_versions = nullptr;
    TavviField *m_title = nullptr;
    ModalSelectField *m_style = nullptr;
    ModalSelectField *m_ratio = nullptr;
    ModalSelectField *m_chat = nullptr;
    ModalSelectField *m_image = nullptr;
    ModalSelectField *m_video = nullptr;
    ModalSelectField *m_resolution = nullptr;
    QCheckBox *m_subtitles = nullptr;
    QLabel *m_subtitlesLine = nullptr;
    QLabel *m_note = nullptr;
    QHash<QString, QIcon> m_styleCovers;
    ScopeFollower m_scopes{this, ScopeFollower::both([this] { refresh(); })};
};
