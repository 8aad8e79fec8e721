#pragma once

#include "features/video/video_parameter.h"

#include "core/json.h"

#include <QWidget>

#include <functional>
#include <optional>

class ModalSelectField;
class QCheckBox;
class QLabel;
class QLineEdit;

// One advanced parameter of the video model: a select for an enumeration (a numeric one keeps
// its numbers), a switch for a boolean, else a text field whose integer or number that does
// not parse passes none.
class VideoParameterField : public QWidget
{
    Q_OBJECT

public:
    using OnChanged = std::function<void(const std::optional<Json> &value)>;

    VideoParameterField(VideoStudio::VideoParameter parameter,
                        const std::optional<Json> &value,
                        OnChanged onChanged,
                        QWidget *parent = nullptr);

    // What an edit of the text field passes for the parameter's type.
    static std::optional<Json> parsedText(const QString &type, const QString &text);
    // The enum value the select shows for value: the one of the same text, else the first.
    static QString shownEnumText(const QList<Json> &enumValues, const std::optional<Json> &value);

    void setFieldEnabled(bool enabled);
    const VideoStudio::VideoParameter &parameter() const { return m_parameter; }
    ModalSelectField *select() const { return m_select; }
    QCheckBox *toggle() const { return m_switch; }
    QLineEdit *edit() const { return m_edit; }

private:
    VideoStudio::VideoParameter m_parameter;
    OnChanged m_onChanged;
    bool m_enabled = true;
    ModalSelectField *m_select = nullptr;
    QCheckBox *m_switch = nullptr;
    QLabel *m_label = nullptr;
    QLineEdit *m_edit = nullptr;
};
