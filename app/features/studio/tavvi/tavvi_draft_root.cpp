/*
 * Normalises a copy of the typed path, then turns it down at the first rule it breaks.
 */
#include "features/studio/tavvi/tavvi_draft_root.h"

#include "features/studio/shared/tavvi/tavvi_document.h"

#include "core/js_reg_exp.h"

using namespace Qt::StringLiterals;

bool tavviValidDraftRoot(const QString &text)
{
    static const JsRegExp drive(u"^[A-Za-z]:/");
    QString root = tavviTrimmed(text);
    root.replace(u'\\', u'/');
    while (root.endsWith(u'/'))
        root.chop(1);
    if (!root.startsWith(u'/') && !drive.test(root))
        return false;
    // Whole segments are compared, so "/a/../b" fails while "/a/..b" passes.
    if (root.split(u'/').contains(u".."_s))
        return false;
    return !root.contains(QChar(0)) && !root.contains(u'\r') && !root.contains(u'\n');
}
