/*
 * Shows one option list of a product brief as a select with a closing Custom entry, and keeps a
 * free text field below it for that entry. The constructor builds both widgets once. Each
 * setContent call then refills them for a label, a list and a selection, and user picks go out
 * through the callback by index.
 */
#include "features/video/page/video_brief_option_picker.h"

#include "features/video/page/video_bound_text_field.h"
#include "features/video/page/video_creation_page_keys.h"
#include "features/video/video_texts.h"

#include "platform/desktop/modal_select_field.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace VideoStudio;

VideoBriefOptionPicker::VideoBriefOptionPicker(VideoTextModel &customText,
                                               OnSelect onSelect,
                                               QWidget *parent)
    : QWidget(parent), m_onSelect(std::move(onSelect))
{
    m_field = new ModalSelectField(this);
    m_field->setOptionsKey(VideoCreationPageKeys::selectionModal());
    m_field->setOnChangedAs<int>([this](const int &index) {
        // The index is the choice's value, so Custom arrives as -1. An empty callback is skipped,
        // as calling an empty std::function throws.
        if (m_onSelect)
            m_onSelect(index);
    });
    m_custom = new VideoBoundTextField(QString(), customText, 2, this);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(m_field);
    column->addWidget(m_custom);
}

int VideoBriefOptionPicker::shownIndex(int selected, int count)
{
    // With 4 options, 2 stays 2 and -1 stays Custom, while 4 and -2 both fall back to 0.
    return selected < -1 || selected >= count ? 0 : selected;
}

QString VideoBriefOptionPicker::optionText(const ProductVideoOption &option)
{
    // The trimmed copy only decides whether the description is blank; the text is appended
    // untrimmed.
    const QString description = option.description.trimmed();
    return description.isEmpty() ? option.title : option.title + u" — "_s + option.description;
}

void VideoBriefOptionPicker::setContent(const QString &label,
                                        const QList<ProductVideoOption> &options,
                                        int selected)
{
    setVisible(!options.isEmpty());
    // An empty list leaves the old choices in the hidden field.
    if (options.isEmpty())
        return;
    const int count = int(options.size());
    const int shown = shownIndex(selected, count);
    const VideoTexts texts = VideoTexts::of(this);
    // The name changes with a new brief, as the field itself is rebuilt for one.
    m_field->setObjectName(u"%1:%2:%3"_s.arg(label).arg(shown).arg(count));
    m_field->setLabel(label);
    m_field->setAccessibleName(label);
    QList<ModalSelectOption> choices;
    for (int i = 0; i < count; ++i)
        choices.append(ModalSelectOption::of(i, optionText(options.at(i))));
    // Custom carries -1, the value shownIndex lets through, so setValue below finds it like a
    // listed option.
    choices.append(ModalSelectOption::of(-1, texts.customOptionLabel()));
    m_field->setOptions(choices);
    m_field->setValue(QVariant::fromValue(shown));
    m_custom->setVisible(shown == -1);
    m_custom->setLabel(texts.customOptionLabel());
    m_custom->setPlaceholder(texts.customDirectionHint());
    m_custom->field()->setObjectName(label + u":custom"_s);
}
