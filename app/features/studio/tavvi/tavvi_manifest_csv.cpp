/*
 * Turns a manifest into CSV text by running the header names and each item's values through the
 * same cell() function. The column list drives both, so the header and the rows keep the same
 * order.
 */
#include "features/studio/tavvi/tavvi_manifest_csv.h"

#include "features/studio/shared/tavvi/tavvi_document.h"

#include "core/js_reg_exp.h"

#include <QStringList>

#include <array>

using namespace Qt::StringLiterals;

namespace {

constexpr std::array<const char *, 11> kColumns = {"id",
                                                   "name",
                                                   "kind",
                                                   "status",
                                                   "episodeNumber",
                                                   "episodeVersionId",
                                                   "model",
                                                   "bytes",
                                                   "available",
                                                   "adopted",
                                                   "final"};

// Doubles the quotes inside the text, as CSV asks: say "hi" becomes "say ""hi""".
QString quoted(QString text)
{
    return u'"' + text.replace(u'"', u"\"\""_s) + u'"';
}

QString cell(const Json &value)
{
    // Leading white space is skipped, so a formula behind blanks is caught too. Texts alone are
    // tested: the text -5 becomes '-5, while the number -5 stays as it is.
    static const JsRegExp formula(u"^[\\s]*[=+@-]");
    if (value.is_null())
        return quoted({});
    if (value.is_string()) {
        const QString text = QString::fromStdString(value.get<std::string>());
        return quoted(formula.test(text) ? u'\'' + text : text);
    }
    if (value.is_boolean())
        return quoted(value.get<bool>() ? u"true"_s : u"false"_s);
    // Has to come before the integer test, which also accepts unsigned numbers and would misread
    // those above the signed range.
    if (value.is_number_unsigned())
        return quoted(QString::number(value.get<quint64>()));
    if (value.is_number_integer())
        return quoted(QString::number(value.get<qint64>()));
    // Fractions, arrays and objects are written as their JSON text.
    return quoted(QString::fromStdString(value.dump()));
}

} // namespace

QString tavviManifestCsv(const Json &manifest)
{
    QStringList lines;
    QStringList header;
    for (const char *column : kColumns)
        header.append(cell(Json(column)));
    lines.append(header.join(u','));
    const Json items = tavviRows(tavviAt(manifest, "items"));
    for (const Json &item : items) {
        QStringList cells;
        for (const char *column : kColumns)
            cells.append(cell(tavviAt(item, column)));
        lines.append(cells.join(u','));
    }
    // No line break follows the last line; without items the result is the header alone.
    return QChar(0xFEFF) + lines.join(u"\r\n"_s);
}
