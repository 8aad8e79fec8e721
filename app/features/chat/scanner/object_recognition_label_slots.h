#pragma once

#include "features/chat/scanner/object_recognition_label_entry.h"

#include <array>
#include <optional>

// The two labels the scanner shows. A result whose title (trimmed, case ignored) is already
// shown takes that slot; new titles take the slots alternately, replacing what was there.
class ObjectRecognitionLabelSlots
{
public:
    static constexpr int kCapacity = 2;
    using Values = std::array<std::optional<ObjectRecognitionLabelEntry>, kCapacity>;

    void add(ObjectRecognitionLabelEntry entry);
    // A copy, in slot order; empty slots are none.
    Values values() const { return m_slots; }
    bool isEmpty() const;
    int nextIndex() const { return m_nextIndex; }

private:
    Values m_slots;
    int m_nextIndex = 0;
};
