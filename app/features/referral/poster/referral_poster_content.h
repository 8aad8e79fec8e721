#pragma once

#include "core/json.h"

#include <QString>
#include <QStringView>

// The text of a poster element in the poster's two languages; it may hold placeholders
// ("{{headline}}") that the poster copy fills in.
struct ReferralPosterContent
{
    QString zh;
    QString en;

    // The Chinese text for "zh", else the English one.
    const QString &text(QStringView language) const { return language == u"zh" ? zh : en; }
    Json toJson() const { return Json{{"zh", zh}, {"en", en}}; }

    bool operator==(const ReferralPosterContent &) const = default;
};
