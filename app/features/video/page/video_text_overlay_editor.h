#pragma once

#include "features/video/video_text_overlay_draft.h"
#include "features/video/video_text_overlay_suggestion.h"

#include <QCoroTask>
#include <QList>
#include <QMetaType>
#include <QWidget>

#include <optional>

class ModalSelectField;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

// The sheet in which one subtitle line's advertising overlay is edited: whether it shows, its
// text and its style, with the line's suggestions as chips. It works on its own copy of the
// draft; only Save hands the edited draft back, every other way of closing gives nothing.
// Colour fields are read at Save, an invalid one keeping the style's colour.
class VideoTextOverlayEditor : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kMaxTextLength = 80;
    static constexpr int kChipLabelWidth = 190;
    // The background field's text when the style has none.
    static constexpr auto kDefaultBackground = "#111827";

    VideoTextOverlayEditor(VideoStudio::VideoTextOverlayDraft draft,
                           QList<VideoStudio::VideoTextOverlaySuggestion> suggestions,
                           QWidget *parent = nullptr);

    // Shows the editor as the window's modal: the saved draft, or none.
    static QCoro::Task<std::optional<VideoStudio::VideoTextOverlayDraft>>
    open(QWidget *context,
         VideoStudio::VideoTextOverlayDraft draft,
         QList<VideoStudio::VideoTextOverlaySuggestion> suggestions);

    // value trimmed and in upper case when it is "#" and six hexadecimal digits, else fallback.
    static QString validHex(const QString &value, const QString &fallback);

    // A preset's style with the chosen font kept; the text and outline fields keep their text.
    void applyPreset(const QString &preset);
    void applySuggestion(const VideoStudio::VideoTextOverlaySuggestion &suggestion);
    // What Save hands back now.
    VideoStudio::VideoTextOverlayDraft savedDraft() const;

    bool isOverlayEnabled() const { return m_enabled; }
    bool isBackgroundEnabled() const { return m_backgroundEnabled; }
    const VideoStudio::VideoTextOverlayStyle &style() const { return m_style; }

private:
    void buildContent();
    void refreshTexts();
    // Puts the state into the controls, without their signals.
    void refreshControls();
    void setStyle(const VideoStudio::VideoTextOverlayStyle &style);
    void close(std::optional<VideoStudio::VideoTextOverlayDraft> result);

    bool m_enabled = false;
    VideoStudio::VideoTextOverlayStyle m_style;
    bool m_backgroundEnabled = false;
    QList<VideoStudio::VideoTextOverlaySuggestion> m_suggestions;

    QLabel *m_title = nullptr;
    QToolButton *m_closeIcon = nullptr;
    QCheckBox *m_enabledSwitch = nullptr;
    QLabel *m_textLabel = nullptr;
    QPlainTextEdit *m_text = nullptr;
    QLabel *m_textHelp = nullptr;
    QLabel *m_suggestionsCaption = nullptr;
    QList<QToolButton *> m_chips;
    ModalSelectField *m_preset = nullptr;
    ModalSelectField *m_font = nullptr;
    ModalSelectField *m_size = nullptr;
    ModalSelectField *m_position = nullptr;
    ModalSelectField *m_align = nullptr;
    ModalSelectField *m_animation = nullptr;
    QLabel *m_textColorLabel = nullptr;
    QLineEdit *m_textColor = nullptr;
    QLabel *m_outlineColorLabel = nullptr;
    QLineEdit *m_outlineColor = nullptr;
    QCheckBox *m_backgroundSwitch = nullptr;
    QLabel *m_backgroundColorLabel = nullptr;
    QLineEdit *m_backgroundColor = nullptr;
    QCheckBox *m_boldSwitch = nullptr;
    QPushButton *m_close = nullptr;
    QPushButton *m_save = nullptr;
};

Q_DECLARE_METATYPE(VideoStudio::VideoTextOverlayDraft)
