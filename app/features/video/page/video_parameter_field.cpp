/*
 * Builds one editor for a model parameter and passes edits on as JSON through a callback. The
 * constructor settles on a select, a checkbox or a line edit, and the pointers of the other kinds
 * stay null, so callers of select(), toggle() and edit() must check them. Initial values are set
 * before the handlers are connected, so building the field reports nothing.
 */
#include "features/video/page/video_parameter_field.h"

#include "features/video/page/video_creation_page_keys.h"
#include "features/video/page/video_creation_page_state.h"
#include "features/video/video_json.h"

#include "platform/desktop/modal_select_field.h"

#include <QCheckBox>
#include <QDoubleValidator>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace VideoStudio;

VideoParameterField::VideoParameterField(VideoParameter parameter,
                                         const std::optional<Json> &value,
                                         OnChanged onChanged,
                                         QWidget *parent)
    : QWidget(parent), m_parameter(std::move(parameter)), m_onChanged(std::move(onChanged))
{
    // The constructor argument has been moved from by now, so everything below reads m_parameter.
    const QString label =
        VideoCreationPageState::parameterLabel(m_parameter.name, m_parameter.label);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    // Enumerated values win over the type: a boolean or number with a list of values still becomes
    // a select.
    if (!m_parameter.enumValues.isEmpty()) {
        m_select = new ModalSelectField(this);
        m_select->setLabel(label);
        m_select->setAccessibleName(label);
        m_select->setOptionsKey(VideoCreationPageKeys::selectionModal());
        QList<ModalSelectOption> options;
        for (const Json &entry : m_parameter.enumValues) {
            // The text form serves as both the option's value and its caption, so entries with
            // equal text cannot be told apart later.
            const QString text = VideoJson::textForm(&entry);
            options.append(ModalSelectOption::of(text, text));
        }
        m_select->setOptions(options);
        m_select->setValue(QVariant::fromValue(shownEnumText(m_parameter.enumValues, value)));
        m_select->setOnChangedAs<QString>([this](const QString &text) {
            // The select deals in text, so the choice is mapped back to the original entry to keep
            // its JSON type. The first entry with that text wins; the plain string is used only if
            // none matches.
            std::optional<Json> chosen = Json(text.toStdString());
            for (const Json &entry : m_parameter.enumValues) {
                if (VideoJson::textForm(&entry) == text) {
                    chosen = entry;
                    break;
                }
            }
            m_select->setValue(QVariant::fromValue(text));
            if (m_onChanged)
                m_onChanged(chosen);
        });
        column->addWidget(m_select);
        return;
    }
    if (m_parameter.type == u"boolean") {
        m_switch = new QCheckBox(label, this);
        // A missing value or one that is not a JSON boolean, such as the string "true", starts
        // unchecked.
        m_switch->setChecked(value && value->is_boolean() && value->get<bool>());
        connect(m_switch, &QCheckBox::toggled, this, [this](bool on) {
            // toggled also fires for changes made in code, so a disabled field must not report
            // them.
            if (m_enabled && m_onChanged)
                m_onChanged(Json(on));
        });
        column->addWidget(m_switch);
        return;
    }
    m_label = new QLabel(label, this);
    m_edit = new QLineEdit(this);
    m_edit->setAccessibleName(label);
    m_label->setBuddy(m_edit);
    // A missing value and a JSON null both start as an empty field.
    m_edit->setText(value && !value->is_null() ? VideoJson::textForm(&*value) : QString());
    if (m_parameter.type == u"integer" || m_parameter.type == u"number")
        m_edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // textEdited fires for user input only, so a setText() from code does not reach the callback.
    connect(m_edit, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (m_onChanged)
            m_onChanged(parsedText(m_parameter.type, text));
    });
    column->addWidget(m_label);
    column->addWidget(m_edit);
}

std::optional<Json> VideoParameterField::parsedText(const QString &type, const QString &text)
{
    bool ok = false;
    if (type == u"integer") {
        const qint64 parsed = text.trimmed().toLongLong(&ok);
        return ok ? std::optional(Json(parsed)) : std::nullopt;
    }
    if (type == u"number") {
        const double parsed = text.trimmed().toDouble(&ok);
        return ok ? std::optional(Json(parsed)) : std::nullopt;
    }
    return Json(text.toStdString());
}

QString VideoParameterField::shownEnumText(const QList<Json> &enumValues,
                                           const std::optional<Json> &value)
{
    if (enumValues.isEmpty())
        return {};
    if (value) {
        // Comparing text forms rather than JSON lets a value match an entry of another JSON type
        // that reads the same.
        const QString current = VideoJson::textForm(&*value);
        for (const Json &entry : enumValues) {
            if (VideoJson::textForm(&entry) == current)
                return current;
        }
    }
    // Reached when there is no value or it is not among the entries. The constructor shows this
    // first entry without reporting it, so the owner's value stays as it was until the user picks.
    return VideoJson::textForm(&enumValues.first());
}

void VideoParameterField::setFieldEnabled(bool enabled)
{
    // The flag is kept apart from the widget's own enabled state, which also turns false when a
    // parent is disabled; the checkbox handler tests this flag.
    m_enabled = enabled;
    setEnabled(enabled);
}
