#pragma once

#include "features/developer/api_keys_page_state.h"

#include <QCoroTask>

#include <optional>

class QWidget;

// The keys page's three dialogs, opened over context and awaited.
namespace ApiKeyDialogs {

// The trimmed name and description; none when cancelled. A blank name keeps it open.
QCoro::Task<std::optional<ApiKeysPageState::CreateInput>> askCreate(QWidget *context);
// The new secret, once, with a copy button; ends when closed, and the secret goes with it.
QCoro::Task<> reveal(QWidget *context, CreatedApiKey key);
// Yes only for "Revoke"; a click beside the dialog is no.
QCoro::Task<bool> confirmRevoke(QWidget *context);

// The dialogs' content in the language and theme of context, unshown.
QWidget *createContent(const QWidget *context);
QWidget *revealContent(const QWidget *context, CreatedApiKey key);
QWidget *revokeContent(const QWidget *context);

} // namespace ApiKeyDialogs
