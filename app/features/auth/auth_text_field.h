#pragma once

#include "features/auth/auth_glyphs.h"
#include "platform/scope_follower.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QAction;
class QLabel;
class QLineEdit;

// A labelled text field of the sign-in and registration forms: a leading icon, for secrets a
// trailing button that shows or hides the text, and the validator's message under the field.
// The message changes only when the form validates, never while the user types.
class AuthTextField : public QWidget
{
    Q_OBJECT

public:
    enum class Kind { email, secret };
    // No message for a valid value.
    using Validator = std::function<std::optional<QString>(const QString &value)>;

    AuthTextField(Kind kind, AuthGlyphs::Glyph leading, QWidget *parent = nullptr);

    // The required e-mail and password fields of a form, named "<form>.email" and
    // "<form>.password" (their inputs "….input", the password's toggle "….visibility").
    static AuthTextField *requiredEmail(const QString &form, QWidget *parent);
    static AuthTextField *requiredPassword(const QString &form, QWidget *parent);

    QLineEdit *lineEdit() const { return m_edit; }
    QString text() const;
    void setLabel(const QString &label);
    QString label() const;
    void setValidator(Validator validator) { m_validator = std::move(validator); }
    // Runs the validator and shows its message; true when the value is valid.
    bool validate();
    std::optional<QString> errorMessage() const { return m_errorMessage; }

    // Secrets only: the toggle's action and the tooltips of its two states.
    QAction *visibilityAction() const { return m_visibility; }
    void setVisibilityTooltips(const QString &show, const QString &hide);
    bool isTextVisible() const { return m_textVisible; }

private:
    void refreshStyle();
    void refreshVisibility();

    Kind m_kind;
    AuthGlyphs::Glyph m_leadingGlyph;
    QLabel *m_label = nullptr;
    QLineEdit *m_edit = nullptr;
    QLabel *m_error = nullptr;
    QAction *m_leading = nullptr;
    QAction *m_visibility = nullptr;
    Validator m_validator;
    std::optional<QString> m_errorMessage;
    QString m_showTooltip;
    QString m_hideTooltip;
    bool m_textVisible = false;
    ScopeFollower m_scopes{this, ScopeFollower::style([this] { refreshStyle(); })};
};
