/*
 * Turns the slot values into child chips and stacks them down the overlay. setEntries() replaces
 * the entries and the chips together, then lays them out; a resize only lays them out again. A
 * click emits the entry held for the chip's index, and the owner can size the overlay from
 * contentHeight().
 */
#include "features/chat/scanner/object_recognition_labels_overlay.h"

#include "features/chat/scanner/object_recognition_tag.h"

#include <algorithm>

ObjectRecognitionLabelsOverlay::ObjectRecognitionLabelsOverlay(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("object-scanner-recognition-labels"));
}

void ObjectRecognitionLabelsOverlay::setEntries(const ObjectRecognitionLabelSlots::Values &entries,
                                                const QString &hint)
{
    m_entries = entries;
    for (int index = 0; index < ObjectRecognitionLabelSlots::kCapacity; ++index) {
        delete m_chips[index];
        m_chips[index] = nullptr;
        const std::optional<ObjectRecognitionLabelEntry> &entry = m_entries[index];
        if (!entry)
            continue;
        auto *chip = new ObjectRecognitionTag(entry->result, hint, this);
        chip->setObjectName(index == 0
                                ? QStringLiteral("object-scanner-recognition-tag")
                                : QStringLiteral("object-scanner-recognition-tag-secondary"));
        // The index is captured, not the entry, so the signal passes a reference into m_entries,
        // valid only until the next setEntries().
        connect(chip, &QAbstractButton::clicked, this, [this, index] {
            if (const std::optional<ObjectRecognitionLabelEntry> &tapped = m_entries[index])
                Q_EMIT openDetails(*tapped);
        });
        // A child created after its parent is shown starts hidden.
        chip->show();
        m_chips[index] = chip;
    }
    layoutChips();
}

int ObjectRecognitionLabelsOverlay::chipWidth() const
{
    // A width of 400 gives 288; 500 would give 360 and is capped at 300.
    return std::min(int(width() * 0.72), kMaxChipWidth);
}

int ObjectRecognitionLabelsOverlay::contentHeight() const
{
    int height = 0;
    for (const QPointer<ObjectRecognitionTag> &chip : m_chips) {
        if (!chip)
            continue;
        height += (height > 0 ? kGap : 0) + ObjectRecognitionTag::kHeight;
    }
    return height;
}

void ObjectRecognitionLabelsOverlay::resizeEvent(QResizeEvent *)
{
    layoutChips();
}

void ObjectRecognitionLabelsOverlay::layoutChips()
{
    const int chip = chipWidth();
    int y = 0;
    for (int index = 0; index < ObjectRecognitionLabelSlots::kCapacity; ++index) {
        ObjectRecognitionTag *tag = m_chips[index];
        if (!tag)
            continue;
        if (y > 0)
            y += kGap;
        // At a width of 400 with both chips, slot 1 sits at x 112 and y 64. Alone, it would start
        // at y 0.
        const int x = index == 0 ? 0 : width() - chip;
        tag->setGeometry(x, y, chip, ObjectRecognitionTag::kHeight);
        y += ObjectRecognitionTag::kHeight;
    }
}
