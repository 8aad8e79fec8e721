/*
 * Formats JSON values and builds text lines and row lists for the stage views.
 */
#include "features/studio/studio_stage_view_parts.h"

#include <QLabel>

using namespace Qt::StringLiterals;

QString studioShownValue(const Json &value)
{
    if (value.is_number())
        return utf8Text(toJsonBytes(value));
    return JsonRead::toString(value);
}

QLabel *studioStageLine(const QString &text, QWidget *parent, bool muted)
{
    auto *label = new QLabel(text, parent);
    // Otherwise the label would guess the format and could render markup found in the text.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    if (muted)
        label->setProperty("tone", u"muted"_s);
    return label;
}

Json studioRowsJson(const QList<Json> &rows)
{
    // Without rows this gives an empty array, not null.
    Json list = Json::array();
    for (const Json &row : rows)
        list.push_back(row);
    return list;
}
