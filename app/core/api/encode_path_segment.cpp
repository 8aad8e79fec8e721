#include "core/api/encode_path_segment.h"

#include <QUrl>

QString encodePathSegment(const QString &segment)
{
    // Like a URI component encoder: letters, digits and -_.!~*'() stay.
    return QString::fromLatin1(QUrl::toPercentEncoding(segment, "!~*'()"));
}
