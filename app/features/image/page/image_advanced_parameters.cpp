/*
 * Builds the controls for the selected model's parameters and keeps them in step with the page
 * state. rebuild() creates the controls and, for each one, a refresher that copies the stored
 * value into it; refresh() runs these refreshers, or rebuilds when another model was selected.
 * Edits go the other way, through setParam() on the state, whose changed signal leads back to
 * refresh(). The state is the only place where values are kept, so controls can be thrown away at
 * any time.
 */
#include "features/image/page/image_advanced_parameters.h"

#include "features/image/image_parameter.h"
#include "features/image/image_texts.h"
#include "features/image/page/image_creation_page_state.h"

#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "platform/desktop/modal_select_field.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

using namespace Qt::StringLiterals;
using namespace ImageStudio;

namespace {

const QString kSelectionModal = u"image-creation-selection-modal"_s;

// A bound that is missing or not a JSON number counts as no bound when clamping.
std::optional<double> numberOf(const std::optional<Json> &value)
{
    if (!value || !value->is_number())
        return std::nullopt;
    return value->get<double>();
}

QString labelOf(const QWidget *context, const ImageParameter &parameter)
{
    return strings(context).imageOptionLabel(parameter.label.value_or(parameter.name));
}

} // namespace

ImageAdvancedParameters::ImageAdvancedParameters(ImageCreationPageState &state, QWidget *parent)
    : QWidget(parent), m_state(&state)
{
    setObjectName(u"image-creation-advanced"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    m_toggle = new QToolButton(this);
    m_toggle->setObjectName(u"image-creation-advanced-toggle"_s);
    m_toggle->setCheckable(true);
    m_toggle->setToolButtonStyle(Qt::ToolButtonTextOnly);
    column->addWidget(m_toggle);
    m_content = new QWidget(this);
    m_fields = new QVBoxLayout(m_content);
    m_fields->setContentsMargins(0, 0, 0, 0);
    m_fields->setSpacing(10);
    m_content->setVisible(false);
    column->addWidget(m_content);
    // The button and the content widget survive a rebuild, so an opened section stays open when
    // the model changes.
    connect(m_toggle, &QToolButton::toggled, m_content, &QWidget::setVisible);
    connect(&state, &ImageCreationPageState::changed, this, [this] { refresh(); });
    // The first build is done by hand, as m_scopes is set to react only to later changes.
    rebuild();
}

QString ImageAdvancedParameters::boundsNote(const std::optional<Json> &minimum,
                                            const std::optional<Json> &maximum)
{
    // One missing side becomes an infinity sign; only when both are missing is there no note.
    if (!minimum && !maximum)
        return QString();
    const QString low = minimum ? imageParameterText(*minimum) : u"−∞"_s;
    const QString high = maximum ? imageParameterText(*maximum) : u"∞"_s;
    return low + u" – "_s + high;
}

std::optional<Json> ImageAdvancedParameters::readNumber(const QString &text,
                                                        bool integer,
                                                        const std::optional<Json> &minimum,
                                                        const std::optional<Json> &maximum)
{
    const QString trimmed = text.trimmed();
    bool ok = false;
    if (integer) {
        // Empty text, a lone sign, a fraction or a number beyond 64 bits fails here and gives
        // none.
        qint64 value = trimmed.toLongLong(&ok);
        if (!ok)
            return std::nullopt;
        // Rounded up, so the result is not below a fractional bound: with minimum 0.5, "0" becomes
        // 1. The maximum is rounded down for the same reason: with 9.5, "12" becomes 9.
        if (const std::optional<double> low = numberOf(minimum); low && value < *low)
            value = qint64(std::ceil(*low));
        if (const std::optional<double> high = numberOf(maximum); high && value > *high)
            value = qint64(std::floor(*high));
        return Json(value);
    }
    double value = trimmed.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    if (const std::optional<double> low = numberOf(minimum); low && value < *low)
        value = *low;
    if (const std::optional<double> high = numberOf(maximum); high && value > *high)
        value = *high;
    return Json(value);
}

// Identifies the model the controls were built for, by its id alone; empty without a state or a
// selected model.
QString ImageAdvancedParameters::shapeKey() const
{
    if (!m_state || !m_state->selectedModel())
        return QString();
    return m_state->selectedModel()->id;
}

void ImageAdvancedParameters::rebuild()
{
    // Cleared first, because the refreshers hold plain pointers to the widgets removed below.
    m_refreshers.clear();
    while (QLayoutItem *item = m_fields->takeAt(0)) {
        // Deleted later, not at once: the rebuild may have been started by a signal of one of
        // these very widgets, which must survive until its handler returns. The layout item is no
        // widget and belongs to the caller after takeAt(), so it is deleted directly.
        if (QWidget *widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    // Must be set before the refresh() at the end, which would otherwise see a different key and
    // rebuild again without end.
    m_shape = shapeKey();
    m_toggle->setText(ImageTexts::of(this).advancedSettingsTitle());
    const auto &model = m_state ? m_state->selectedModel() : std::nullopt;
    const QList<ImageParameter> parameters =
        model ? model->editableParameters() : QList<ImageParameter>();
    // Without editable parameters the whole section disappears, its button included.
    setVisible(!parameters.isEmpty());
    if (parameters.isEmpty())
        return;
    const QString modelId = model->id;
    const QString keyPrefix = u"image-param-"_s + modelId + u'-';
    for (const ImageParameter &parameter : parameters) {
        const QString name = parameter.name;
        const std::string jsonName = name.toStdString();
        const QString label = labelOf(this, parameter);
        // Reads the state anew on each call, so handlers and refreshers see the present value and
        // not the one from build time. None means that the parameter is not set.
        const auto stored = [this, jsonName]() -> std::optional<Json> {
            const Json &params = m_state->params();
            const auto found = params.find(jsonName);
            return found == params.end() ? std::nullopt : std::optional<Json>(*found);
        };
        // Listed values take precedence over the type: an integer parameter with a list gets a
        // select field, not a number field.
        if (!parameter.enumValues.isEmpty()) {
            auto *field = new ModalSelectField(m_content);
            field->setLabel(label);
            field->setOptionsKey(kSelectionModal);
            QList<ModalSelectOption> options;
            for (const Json &value : parameter.enumValues) {
                const QString text = imageParameterText(value);
                options.append(ModalSelectOption::of(text, strings(this).imageOptionLabel(text)));
            }
            field->setOptions(options);
            // Copied for the lambdas, which live on after the local parameter list is gone.
            const QList<Json> values = parameter.enumValues;
            field->setOnChangedAs<QString>([this, name, values](const QString &text) {
                for (const Json &value : values) {
                    if (imageParameterText(value) == text) {
                        // The server's value itself: 2048 stays a number.
                        m_state->setParam(name, value);
                        return;
                    }
                }
            });
            m_refreshers.append([this, field, stored, values, keyPrefix, name] {
                const std::optional<Json> value = stored();
                // With nothing stored the first listed value is shown, but not stored. The list is
                // not empty here, so first() is valid.
                const QString text = imageParameterText(value.value_or(values.first()));
                field->setValue(text);
                // The object name ends in the shown value and so changes with it:
                // "image-param-m-size-2048" for model "m", parameter "size" and value 2048.
                field->setObjectName(keyPrefix + name + u'-' + text);
                field->setEnabled(!m_state->generating());
            });
            m_fields->addWidget(field);
            continue;
        }
        if (parameter.type == u"boolean") {
            auto *toggle = new QCheckBox(label, m_content);
            toggle->setObjectName(keyPrefix + name);
            connect(toggle, &QCheckBox::toggled, this, [this, name](bool on) {
                m_state->setParam(name, Json(on));
            });
            m_refreshers.append([this, toggle, stored] {
                const std::optional<Json> value = stored();
                // A missing value or one of another kind shows as off.
                const bool on = value && value->is_boolean() && value->get<bool>();
                // Signals are blocked so that showing a stored value does not come back as an edit
                // through setParam().
                const bool blocked = toggle->blockSignals(true);
                toggle->setChecked(on);
                toggle->blockSignals(blocked);
                toggle->setEnabled(!m_state->generating());
            });
            m_fields->addWidget(toggle);
            continue;
        }
        auto *box = new QWidget(m_content);
        auto *column = new QVBoxLayout(box);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(4);
        auto *field = new QLineEdit(box);
        field->setPlaceholderText(label);
        field->setAccessibleName(label);
        column->addWidget(field);
        const bool numeric = parameter.type == u"integer" || parameter.type == u"number";
        if (numeric) {
            const bool integer = parameter.type == u"integer";
            const std::optional<double> low = numberOf(parameter.minimum);
            // A sign can be typed only if negative numbers are possible. Minimum 1 gives
            // "^[0-9]*$" for an integer; a decimal without a minimum gives
            // "^[-+]?[0-9]*([.][0-9]*)?$". Bounds are not part of the pattern, as readNumber()
            // clamps to them.
            const bool signedInput = !low || *low < 0;
            const QString pattern = u"^%1[0-9]*%2$"_s.arg(signedInput ? u"[-+]?"_s : QString(),
                                                          integer ? QString() : u"([.][0-9]*)?"_s);
            field->setValidator(
                new QRegularExpressionValidator(QRegularExpression(pattern), field));
            const QString note = boundsNote(parameter.minimum, parameter.maximum);
            if (!note.isEmpty()) {
                auto *hint = new QLabel(note, box);
                hint->setObjectName(u"image-param-note-"_s + name);
                column->addWidget(hint);
            }
            const std::optional<Json> minimum = parameter.minimum;
            const std::optional<Json> maximum = parameter.maximum;
            // textEdited fires for the user's typing but not for setText(), so the correction
            // below does not call this handler again.
            connect(field,
                    &QLineEdit::textEdited,
                    this,
                    [this, name, integer, minimum, maximum, field, stored](const QString &text) {
                        const std::optional<Json> value =
                            readNumber(text, integer, minimum, maximum);
                        // Unfinished input such as an empty field or "-" leaves the stored value
                        // as it was.
                        if (!value)
                            return;
                        // Read before setParam(), which replaces the value it is compared with.
                        const std::optional<Json> before = stored();
                        m_state->setParam(name, *value);
                        // The field shows what was stored: "80" becomes the bound at once.
                        if (!before || *before != *value || imageParameterText(*value) != text)
                            field->setText(imageParameterText(*value));
                    });
        } else {
            connect(field, &QLineEdit::textEdited, this, [this, name](const QString &text) {
                m_state->setParam(name, Json(text));
            });
        }
        m_refreshers.append([this, field, stored, keyPrefix, name, numeric] {
            const std::optional<Json> value = stored();
            const QString text = value ? imageParameterText(*value) : QString();
            field->setObjectName(numeric ? keyPrefix + name + u'-' + text : keyPrefix + name);
            // A focused field is left alone so that typing is not overwritten. The number handler
            // above therefore writes its corrected text itself.
            if (!field->hasFocus() && field->text() != text)
                field->setText(text);
            field->setEnabled(!m_state->generating());
        });
        m_fields->addWidget(box);
    }
    refresh();
}

void ImageAdvancedParameters::refresh()
{
    // rebuild() ends with its own refresh(), so nothing is left to do after it.
    if (shapeKey() != m_shape) {
        rebuild();
        return;
    }
    for (const std::function<void()> &refresher : std::as_const(m_refreshers))
        refresher();
}
