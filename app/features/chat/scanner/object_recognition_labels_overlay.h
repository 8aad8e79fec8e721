#pragma once

#include "features/chat/scanner/object_recognition_label_slots.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <array>

class ObjectRecognitionTag;

// The recognition labels over the preview: slot 0's chip on the left, slot 1's on the right
// below it, never side by side; chips as wide as 72 % of the width, at most 300.
class ObjectRecognitionLabelsOverlay : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kGap = 12;
    static constexpr int kMaxChipWidth = 300;

    explicit ObjectRecognitionLabelsOverlay(QWidget *parent = nullptr);

    void setEntries(const ObjectRecognitionLabelSlots::Values &entries, const QString &hint);
    int chipWidth() const;
    // The height the shown chips take.
    int contentHeight() const;

Q_SIGNALS:
    void openDetails(const ObjectRecognitionLabelEntry &entry);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutChips();

    ObjectRecognitionLabelSlots::Values m_entries;
    std::array<QPointer<ObjectRecognitionTag>, ObjectRecognitionLabelSlots::kCapacity> m_chips;
};
