#pragma once

#include "core/json.h"
#include "platform/scope_follower.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class ImageCreationPageState;
class QToolButton;
class QVBoxLayout;

// "Advanced settings": one control per editable parameter of the selected model, collapsed at
// first. Enumerations choose among the server's values (which keep their kind), booleans
// switch, numbers are read, clamped and stored as integers or decimals, texts are stored as
// typed. A field shows the stored value again after each edit that changed it.
class ImageAdvancedParameters : public QWidget
{
    Q_OBJECT

public:
    explicit ImageAdvancedParameters(ImageCreationPageState &state, QWidget *parent = nullptr);

    QToolButton *toggle() const { return m_toggle; }
    QWidget *content() const { return m_content; }
    // "1 – 50", "−∞ – 10"; empty without bounds.
    static QString boundsNote(const std::optional<Json> &minimum,
                              const std::optional<Json> &maximum);
    // The number text read and clamped for an "integer" or "number" parameter; none when the
    // text is no such number.
    static std::optional<Json> readNumber(const QString &text,
                                          bool integer,
                                          const std::optional<Json> &minimum,
                                          const std::optional<Json> &maximum);

private:
    void rebuild();
    void refresh();
    QString shapeKey() const;

    QPointer<ImageCreationPageState> m_state;
    QToolButton *m_toggle = nullptr;
    QWidget *m_content = nullptr;
    QVBoxLayout *m_fields = nullptr;
    QString m_shape;
    QList<std::function<void()>> m_refreshers;
    ScopeFollower m_scopes{
        this, ScopeFollower::texts([this] { rebuild(); }), {.onlyOnChange = true}};
};
