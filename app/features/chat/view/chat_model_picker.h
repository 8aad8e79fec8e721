#pragma once

#include "features/chat/chat_model_info.h"

#include "platform/scope_follower.h"

#include <QAbstractButton>
#include <QList>

#include <optional>

class ChatProviderGlyph;
class QLabel;

// The toolbar control that names the chosen model: the provider's logo, a flagship mark, the
// label shortened in the middle and a chevron, or a spinner while models load. A press opens
// the model sheet (the page's part); it does nothing while the control is not interactive.
class ChatModelPicker : public QAbstractButton
{
    Q_OBJECT

public:
    static constexpr int kCompactBelow = 430;

    explicit ChatModelPicker(QWidget *parent = nullptr);

    void setIconHost(const QString &host) { m_iconHost = host; }
    void setState(const QList<ChatModelInfo> &models,
                  const std::optional<QString> &selectedId,
                  bool busy,
                  bool enabled,
                  bool compact);
    // The id shown: the selected one when a model has it.
    const std::optional<QString> &shownId() const { return m_shownId; }
    bool isInteractive() const { return m_interactive; }
    QString label() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void nextCheckState() override {}

private:
    void refresh();

    QString m_iconHost;
    QList<ChatModelInfo> m_models;
    std::optional<QString> m_shownId;
    bool m_busy = false;
    bool m_allowed = true;
    bool m_compact = false;
    bool m_interactive = true;
    ChatProviderGlyph *m_glyph = nullptr;
    QLabel *m_leading = nullptr;
    QLabel *m_flagship = nullptr;
    QLabel *m_label = nullptr;
    QLabel *m_trailing = nullptr;
    ScopeFollower m_scopes{this, ScopeFollower::both([this] { refresh(); })};
};
