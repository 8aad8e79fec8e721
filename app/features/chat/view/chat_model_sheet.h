#pragma once

#include "features/chat/chat_model_info.h"

#include "platform/scope_follower.h"

#include <QCoroTask>
#include <QWidget>

#include <functional>
#include <optional>

class QVBoxLayout;

// The sheet of every model of the configuration, grouped by category, each row with its
// provider logo, a flagship mark and, for unavailable models, " · Unavailable" (such rows take
// no press). A header button reloads the list; the selection shown does not change while the
// sheet is open. Choosing a row closes the sheet with the model's id.
class ChatModelSheet : public QWidget
{
    Q_OBJECT

public:
    using Refresh = std::function<QCoro::Task<QList<ChatModelInfo>>()>;

    static constexpr int kMinWidth = 280;
    static constexpr int kMaxWidth = 320;
    static constexpr int kMaxHeight = 360;

    ChatModelSheet(QList<ChatModelInfo> models,
                   std::optional<QString> selectedId,
                   QString iconHost,
                   Refresh refresh,
                   QWidget *parent = nullptr);

    const QList<ChatModelInfo> &models() const { return m_models; }
    // Awaits the page's model load and shows its result while the sheet is open.
    QCoro::Task<> reload();

    static QString categoryLabel(const class ChatTexts &texts, const QString &category);

private:
    void rebuild();

    QList<ChatModelInfo> m_models;
    std::optional<QString> m_selectedId;
    QString m_iconHost;
    Refresh m_refresh;
    QVBoxLayout *m_rows = nullptr;
    ScopeFollower m_scopes{this, ScopeFollower::both([this] { rebuild(); })};
};
