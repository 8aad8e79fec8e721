/*
 * Keeps a fixed set of recognition labels, matching by normalized title first and otherwise
 * filling the slots in turn.
 */
#include "features/chat/scanner/object_recognition_label_slots.h"

namespace {

QString normalizedTitle(const ObjectRecognitionLabelEntry &entry)
{
    return entry.result.title.trimmed().toLower();
}

} // namespace

void ObjectRecognitionLabelSlots::add(ObjectRecognitionLabelEntry entry)
{
    const QString title = normalizedTitle(entry);
    for (std::optional<ObjectRecognitionLabelEntry> &slot : m_slots) {
        if (slot && normalizedTitle(*slot) == title) {
            // The turn doesn't advance here: after A, B and then a, the last refreshes slot 0 and
            // C replaces it next.
            slot = std::move(entry);
            return;
        }
    }
    m_slots[m_nextIndex] = std::move(entry);
    m_nextIndex = (m_nextIndex + 1) % kCapacity;
}

bool ObjectRecognitionLabelSlots::isEmpty() const
{
    for (const std::optional<ObjectRecognitionLabelEntry> &slot : m_slots) {
        if (slot)
            return false;
    }
    return true;
}
