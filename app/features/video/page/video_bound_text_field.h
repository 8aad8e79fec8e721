#pragma once

#include <QPointer>
#include <QWidget>

class QLabel;
class QPlainTextEdit;
class VideoTextModel;

// A labelled text field of the video page bound to one of the state's text models: typing
// sets the model, and a change of the model from elsewhere shows in the field.
class VideoBoundTextField : public QWidget
{
    Q_OBJECT

public:
    // Shows up to maxLines lines; longer text scrolls inside the field.
    VideoBoundTextField(const QString &name,
                        VideoTextModel &model,
                        int maxLines,
                        QWidget *parent = nullptr);

    void setLabel(const QString &label);
    void setPlaceholder(const QString &placeholder);
    // A muted word at the end of the label row ("Optional"); empty for none.
    void setSuffix(const QString &suffix);
    void setEditingEnabled(bool enabled);
    QPlainTextEdit *field() const { return m_field; }
    // Replaces the text as a chip does: the cursor goes to its end.
    void replaceText(const QString &text);

private:
    void showModel();

    QPointer<VideoTextModel> m_model;
    QLabel *m_label = nullptr;
    QLabel *m_suffix = nullptr;
    QPlainTextEdit *m_field = nullptr;
    bool m_showing = false;
};
