#pragma once

#include "core/json.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

// The removal question of an asset: true only for "Remove".
QCoro::Task<bool> askStudioAssetRemoval(QWidget *context);

// The voice choice over the catalogue's voices: the chosen "catalogVoiceId", or none.
QCoro::Task<std::optional<QString>> chooseStudioVoice(QWidget *context, QList<Json> voices);

// The style preset choice: the chosen preset's "id", or none. The chosen preset's description
// shows under the field.
QCoro::Task<std::optional<QString>> chooseStudioStylePreset(QWidget *context, QList<Json> presets);
