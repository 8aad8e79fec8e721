#include "features/studio/tavvi/tavvi_script_import.h"

#include "core/format_exception.h"
#include "core/strict_utf8_validator.h"
#include "core/utf8_text.h"

#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

const QString kTooLarge = u"import_too_large"_s;

TavviScriptPicker &replacedPicker()
{
    static TavviScriptPicker picker;
    return picker;
}

} // namespace

void setTavviScriptPicker(TavviScriptPicker picker)
{
    replacedPicker() = std::move(picker);
}

QString readTavviScript(const QString &path)
{
    if (QFileInfo(path).size() > kTavviScriptMaxBytes)
        throw FormatException(kTooLarge);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw FormatException(u"import_unreadable"_s);
    // One byte past the limit tells a file that grew since the check.
    const QByteArray bytes = file.read(kTavviScriptMaxBytes + 1);
    if (file.error() != QFileDevice::NoError)
        throw FormatException(u"import_unreadable"_s);
    if (bytes.size() > kTavviScriptMaxBytes)
        throw FormatException(kTooLarge);
    // Qt's stateful decoder lets a character cut at the end pass; finish() does not.
    StrictUtf8Validator validator;
    if (validator.check(bytes) != bytes.size() || !validator.finish())
        throw FormatException(u"import_invalid_utf8"_s);
    QString text = utf8Text(bytes);
    if (text.size() > kTavviScriptMaxUnits)
        throw FormatException(kTooLarge);
    return text;
}

QCoro::Task<std::optional<QString>> pickTavviScript(QWidget *context)
{
    FileDialogOptions options;
    // The type group's label is the same in every language, as file-type names are.
    options.nameFilters = {u"Script (*.txt *.md)"_s};
    options.objectName = u"tavvi-script-picker"_s;
    const TavviScriptPicker picker = replacedPicker();
    std::optional<QString> path;
    if (picker)
        path = co_await picker(context, std::move(options));
    else
        path = co_await FileDialogs::openFile(context, std::move(options));
    if (!path)
        co_return std::nullopt;
    co_return readTavviScript(*path);
}
