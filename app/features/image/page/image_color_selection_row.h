#pragma once

#include <QStringList>
#include <QWidget>

#include <functional>

class ChoiceChip;
class ImageColorChoice;

// A colour row: the presets, then each chosen colour that is no preset, then an add chip
// "n/max". A chosen swatch unchooses its colour; an unchosen preset is added while fewer than
// max are chosen.
class ImageColorSelectionRow : public QWidget
{
    Q_OBJECT

public:
    using OnChanged = std::function<void(const QStringList &colors)>;

    ImageColorSelectionRow(QStringList presets,
                           int maximum,
                           OnChanged onChanged,
                           std::function<void()> onAddCustom,
                           QWidget *parent = nullptr);

    // Shows chosen and enabled, remaking the custom swatches when they changed.
    void setChosen(const QStringList &chosen, bool enabled);
    QList<ImageColorChoice *> swatches() const;
    ChoiceChip *addChip() const { return m_add; }

private:
    void rebuild();
    void choose(const QString &color);

    QStringList m_presets;
    int m_maximum = 5;
    OnChanged m_onChanged;
    std::function<void()> m_onAddCustom;
    QStringList m_chosen;
    bool m_enabled = true;
    QList<ImageColorChoice *> m_swatches;
    ChoiceChip *m_add = nullptr;
};
