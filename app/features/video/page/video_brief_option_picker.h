#pragma once

#include "features/video/product_video_option.h"

#include <QList>
#include <QWidget>

#include <functional>

class ModalSelectField;
class VideoBoundTextField;
class VideoTextModel;

// One option list of the brief: a select of its options and a last "Custom" (-1), with the
// custom text's field under it while Custom is shown. A selection out of range shows the
// first option. Hidden without options.
class VideoBriefOptionPicker : public QWidget
{
    Q_OBJECT

public:
    using OnSelect = std::function<void(int index)>;

    VideoBriefOptionPicker(VideoTextModel &customText,
                           OnSelect onSelect,
                           QWidget *parent = nullptr);

    // The index the select shows for selected among count options.
    static int shownIndex(int selected, int count);
    // "<title> — <description>", or the title alone when the description is blank.
    static QString optionText(const VideoStudio::ProductVideoOption &option);

    void setContent(const QString &label,
                    const QList<VideoStudio::ProductVideoOption> &options,
                    int selected);
    ModalSelectField *field() const { return m_field; }
    VideoBoundTextField *customField() const { return m_custom; }

private:
    OnSelect m_onSelect;
    ModalSelectField *m_field = nullptr;
    VideoBoundTextField *m_custom = nullptr;
};
