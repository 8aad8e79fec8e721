/*
 * Lays out colour swatches and an add chip, and turns clicks into proposed lists of chosen
 * colours. A click isn't adopted here: choose works out the next list, puts the swatches back and
 * hands the list to the callback, and the owner's call to setChosen makes it visible. setChosen
 * updates the swatches in place unless the colours outside the presets differ.
 */
#include "features/image/page/image_color_selection_row.h"

#include "features/image/page/image_color_choice.h"
#include "features/image/page/image_glyphs.h"

#include "platform/controls/choice_chip.h"
#include "platform/controls/wrap_layout.h"

using namespace Qt::StringLiterals;

ImageColorSelectionRow::ImageColorSelectionRow(QStringList presets,
                                               int maximum,
                                               OnChanged onChanged,
                                               std::function<void()> onAddCustom,
                                               QWidget *parent)
    : QWidget(parent)
    , m_presets(std::move(presets))
    , m_maximum(maximum)
    , m_onChanged(std::move(onChanged))
    , m_onAddCustom(std::move(onAddCustom))
{
    // Must come before rebuild, which fetches the layout through layout().
    new WrapLayout(8, this);
    rebuild();
}

QList<ImageColorChoice *> ImageColorSelectionRow::swatches() const
{
    return m_swatches;
}

void ImageColorSelectionRow::setChosen(const QStringList &chosen, bool enabled)
{
    // Presets are shown whether chosen or not, so only the custom colours and their order decide
    // which swatches exist. With A as a preset, going from [A, X] to [X] keeps the widgets, while
    // going to [X, Y] remakes them.
    const bool sameCustom = [&] {
        QStringList before, after;
        for (const QString &color : m_chosen)
            if (!m_presets.contains(color))
                before.append(color);
        for (const QString &color : chosen)
            if (!m_presets.contains(color))
                after.append(color);
        return before == after;
    }();
    m_chosen = chosen;
    m_enabled = enabled;
    if (!sameCustom) {
        rebuild();
        return;
    }
    for (ImageColorChoice *swatch : std::as_const(m_swatches)) {
        swatch->showChecked(m_chosen.contains(swatch->color()));
        swatch->setEnabled(m_enabled);
    }
    m_add->setText(u"%1/%2"_s.arg(m_chosen.size()).arg(m_maximum));
    m_add->setEnabled(m_enabled && m_chosen.size() < m_maximum);
    // The new count can change the chip's width, so the layout is told to measure it again.
    m_add->updateGeometry();
}

void ImageColorSelectionRow::rebuild()
{
    QLayout *wrap = layout();
    while (QLayoutItem *item = wrap->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_swatches.clear();
    QStringList shown = m_presets;
    for (const QString &color : std::as_const(m_chosen)) {
        if (!shown.contains(color))
            shown.append(color);
    }
    for (const QString &color : std::as_const(shown)) {
        auto *swatch = new ImageColorChoice(color, this);
        swatch->setObjectName(u"image-color-"_s + color);
        swatch->showChecked(m_chosen.contains(color));
        swatch->setEnabled(m_enabled);
        connect(swatch, &ImageColorChoice::toggled, this, [this, color] { choose(color); });
        wrap->addWidget(swatch);
        m_swatches.append(swatch);
    }
    m_add = new ChoiceChip(u"%1/%2"_s.arg(m_chosen.size()).arg(m_maximum), this);
    m_add->setObjectName(u"image-color-add"_s);
    m_add->setGlyph(ImageGlyphs::kAdd);
    m_add->setEnabled(m_enabled && m_chosen.size() < m_maximum);
    connect(m_add, &ChoiceChip::clicked, this, [this] {
        if (m_onAddCustom)
            m_onAddCustom();
    });
    wrap->addWidget(m_add);
}

void ImageColorSelectionRow::choose(const QString &color)
{
    QStringList next = m_chosen;
    if (next.contains(color))
        next.removeAll(color);
    else if (next.size() < m_maximum)
        next.append(color);
    // Back to what the state holds until it answers.
    setChosen(m_chosen, m_enabled);
    // At the maximum an unchosen colour leaves next equal to m_chosen, so nothing is reported and
    // the swatch simply stays unchecked.
    if (m_onChanged && next != m_chosen)
        m_onChanged(next);
}
