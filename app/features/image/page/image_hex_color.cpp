/*
 * Reads, checks and asks for colours written as # and six hex digits. Stored text goes through
 * parseHexColor, which falls back on a bad value, while typed text goes through acceptedHexColor,
 * which tidies it or rejects it.
 */
#include "features/image/page/image_hex_color.h"

#include "features/image/image_texts.h"
#include "features/image/page/image_text_input_dialog.h"

#include <QRegularExpression>

#include <cmath>

using namespace Qt::StringLiterals;

namespace ImageStudio {

namespace {

const QString kFirstPreset = u"#6D5EF7"_s;

// Undoes the sRGB gamma of a channel from 0 to 1, as the luminance weights apply to linear light.
double linear(double channel)
{
    return channel <= 0.03928 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

} // namespace

QColor parseHexColor(const std::optional<QString> &text, const QColor &fallback)
{
    static const QRegularExpression hex(u"^#[0-9A-Fa-f]{6}$"_s);
    if (!text || !hex.match(*text).hasMatch())
        return fallback;
    // mid(1) drops the #. "#6D5EF7" becomes red 109, green 94 and blue 247.
    const uint rgb = text->mid(1).toUInt(nullptr, 16);
    return QColor::fromRgb(int((rgb >> 16) & 0xFF), int((rgb >> 8) & 0xFF), int(rgb & 0xFF));
}

std::optional<QString> acceptedHexColor(const QString &text)
{
    static const QRegularExpression hex(u"^#[0-9A-F]{6}$"_s);
    // Trimmed and raised before the match, so " #6d5ef7 " is accepted as "#6D5EF7".
    const QString upper = text.trimmed().toUpper();
    if (!hex.match(upper).hasMatch())
        return std::nullopt;
    return upper;
}

bool isDarkColor(const QColor &color)
{
    const double luminance = 0.2126 * linear(color.redF()) + 0.7152 * linear(color.greenF()) +
                             0.0722 * linear(color.blueF());
    // Equals a luminance of up to about 0.337: black gives 0.0025 and is dark, white gives 1.1025
    // and is not.
    return (luminance + 0.05) * (luminance + 0.05) <= 0.15;
}

QCoro::Task<std::optional<QString>> requestHexColor(QWidget *context,
                                                    std::optional<QString> initial)
{
    const ImageTexts texts = ImageTexts::of(context);
    ImageTextInputDialog::Options options;
    options.title = texts.customColorLabel();
    options.hint = kFirstPreset;
    options.cancelLabel = texts.cancelLabel();
    options.confirmLabel = texts.saveLabel();
    options.maxLength = 7;
    options.accept = [](const QString &text) {
        return acceptedHexColor(text);
    };
    options.initialText = initial.value_or(kFirstPreset);
    QCoro::Task<std::optional<QString>> asking =
        ImageTextInputDialog::request(context, std::move(options));
    co_return co_await std::move(asking);
}

} // namespace ImageStudio
