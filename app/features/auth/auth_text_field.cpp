/*
 * Builds a form field from a label, a line edit with icon actions and an error label that is
 * hidden until needed. validate() turns the validator's answer into the message, its visibility
 * and the "error" property for the style sheet. Icons are rendered for one theme and pixel ratio,
 * so refreshStyle() makes them anew on a style change and ends in refreshVisibility(), which
 * derives the whole look of the toggle from m_textVisible.
 */
#include "features/auth/auth_text_field.h"

#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "core/theme/vantle_text_scale_boundary.h"
#include "core/theme/vantle_tokens.h"
#include "features/auth/auth_field_validators.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace VantleToken;

namespace {

constexpr int kIconSize = 18;

// A style sheet does not apply rules that select on a dynamic property again when the property
// changes; polishing anew makes it do so.
void repolish(QWidget *widget)
{
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
    widget->update();
}

} // namespace

AuthTextField *AuthTextField::requiredEmail(const QString &form, QWidget *parent)
{
    auto *field = new AuthTextField(Kind::email, AuthGlyphs::Glyph::mail, parent);
    field->setObjectName(form + QStringLiteral(".email"));
    field->lineEdit()->setObjectName(form + QStringLiteral(".email.input"));
    // The texts are looked up at each validation, so the message follows the current language. The
    // captured pointer stays valid because the field itself holds the validator.
    field->setValidator([field](const QString &value) {
        return AuthFieldValidators::requiredEmail(strings(field), value);
    });
    return field;
}

AuthTextField *AuthTextField::requiredPassword(const QString &form, QWidget *parent)
{
    auto *field = new AuthTextField(Kind::secret, AuthGlyphs::Glyph::lock, parent);
    field->setObjectName(form + QStringLiteral(".password"));
    field->lineEdit()->setObjectName(form + QStringLiteral(".password.input"));
    // Works because Kind::secret creates this action; for an e-mail field visibilityAction() is
    // null.
    field->visibilityAction()->setObjectName(form + QStringLiteral(".password.visibility"));
    field->setValidator([field](const QString &value) {
        return AuthFieldValidators::requiredPassword(strings(field), value);
    });
    return field;
}

AuthTextField::AuthTextField(Kind kind, AuthGlyphs::Glyph leading, QWidget *parent)
    : QWidget(parent), m_kind(kind), m_leadingGlyph(leading)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kPaddingXs + kPaddingXs / 2);
    m_label = new QLabel(this);
    m_label->setProperty("tone", u"muted"_s);
    layout->addWidget(m_label);
    m_edit = new QLineEdit(this);
    // The style sheet's height arrives only once the field is polished inside its theme.
    m_edit->setMinimumHeight(kControlHeight);
    m_edit->setClearButtonEnabled(false);
    // Added with an empty icon; refreshStyle() at the end of the constructor supplies the real
    // one.
    m_leading = m_edit->addAction(QIcon(), QLineEdit::LeadingPosition);
    if (kind == Kind::secret) {
        m_edit->setEchoMode(QLineEdit::Password);
        // Asks input methods to treat the text as hidden and sensitive, without word prediction or
        // automatic capitals, which would alter a password.
        m_edit->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData |
                                    Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
        m_visibility = m_edit->addAction(QIcon(), QLineEdit::TrailingPosition);
        connect(m_visibility, &QAction::triggered, this, [this] {
            m_textVisible = !m_textVisible;
            refreshVisibility();
        });
    } else {
        m_edit->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase |
                                    Qt::ImhNoPredictiveText);
    }
    layout->addWidget(m_edit);
    m_error = new QLabel(this);
    m_error->setObjectName(u"auth-field-error"_s);
    m_error->setProperty("tone", u"error"_s);
    m_error->setWordWrap(true);
    m_error->hide();
    layout->addWidget(m_error);
    // Has to come after the widgets and actions are created, since it sets fonts and icons on
    // them.
    refreshStyle();
}

QString AuthTextField::text() const
{
    return m_edit->text();
}

void AuthTextField::setLabel(const QString &label)
{
    m_label->setText(label);
    // The label is not set as a buddy of the input, so assistive tools get the field's name from
    // here.
    m_edit->setAccessibleName(label);
}

QString AuthTextField::label() const
{
    return m_label->text();
}

bool AuthTextField::validate()
{
    // Without a validator any value passes. None means valid, and the steps below all derive from
    // this one result, so a later valid run also clears the old message and the error look.
    m_errorMessage = m_validator ? m_validator(m_edit->text()) : std::nullopt;
    m_error->setText(m_errorMessage.value_or(QString()));
    m_error->setVisible(m_errorMessage.has_value());
    m_edit->setProperty("error", m_errorMessage.has_value());
    repolish(m_edit);
    return !m_errorMessage;
}

// Keeps both texts, because each click on the toggle swaps them, and applies the one that fits
// now.
void AuthTextField::setVisibilityTooltips(const QString &show, const QString &hide)
{
    m_showTooltip = show;
    m_hideTooltip = hide;
    refreshVisibility();
}

void AuthTextField::refreshStyle()
{
    const VantleAppTheme &theme = ThemeScope::of(this);
    const qreal scale = VantleTextScaleBoundary::of(this);
    m_label->setFont(theme.textTheme.labelMedium.font(scale));
    m_error->setFont(theme.textTheme.bodySmall.font(scale));
    QColor muted = theme.colors.textMuted;
    m_leading->setIcon(AuthGlyphs::icon(
        m_leadingGlyph, kIconSize, muted, theme.colors.textDisabled, devicePixelRatioF()));
    refreshVisibility();
}

void AuthTextField::refreshVisibility()
{
    // Fields that are not secret have no toggle, and their echo mode must stay as it is.
    if (!m_visibility)
        return;
    const VantleAppTheme &theme = ThemeScope::of(this);
    m_edit->setEchoMode(m_textVisible ? QLineEdit::Normal : QLineEdit::Password);
    // Icon and tooltip tell what the next click does, not the present state: visible text shows
    // the crossed-out eye and the hide tooltip.
    m_visibility->setIcon(
        AuthGlyphs::icon(m_textVisible ? AuthGlyphs::Glyph::eyeOff : AuthGlyphs::Glyph::eye,
                         kIconSize,
                         theme.colors.textMuted,
                         theme.colors.textDisabled,
                         devicePixelRatioF()));
    const QString tip = m_textVisible ? m_hideTooltip : m_showTooltip;
    m_visibility->setToolTip(tip);
    m_visibility->setText(tip);
}
