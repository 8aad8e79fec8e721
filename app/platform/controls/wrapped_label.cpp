/*
 * Builds a word-wrapping label without a parent, so the caller has to place it in one or delete
 * it.
 */
#include "platform/controls/wrapped_label.h"

#include <QLabel>

QLabel *wrappedLabel(const QString &name, const QString &tone)
{
    auto *label = new QLabel;
    label->setObjectName(name);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    if (!tone.isEmpty())
        label->setProperty("tone", tone);
    return label;
}
