/*
 * Holds the image option labels as one constant table and serves it both as a span in table order
 * and through a hash lookup that picks the label's language.
 */
#include "core/strings/image_option_labels.h"

#include "core/strings/app_strings.h"

#include <QHash>

namespace {

constexpr CodeLabel kImageOptionLabels[] = {
#include "core/strings/image_option_labels.inc"
};

} // namespace

std::span<const CodeLabel> imageOptionLabels()
{
    return kImageOptionLabels;
}

QString AppStrings::imageOptionLabel(const QString &key) const
{
    // Built once; the keys point into the constant table.
    static const QHash<QStringView, const CodeLabel *> byKey = [] {
        QHash<QStringView, const CodeLabel *> index;
        for (const CodeLabel &row : kImageOptionLabels)
            index.insert(row.code, &row);
        return index;
    }();
    if (const CodeLabel *row = byKey.value(key, nullptr))
        return staticText(pick(row->english, row->chinese));
    // An unknown key still reads as words: "soft_light" gives "soft light".
    return QString(key).replace(u'_', u' ');
}
