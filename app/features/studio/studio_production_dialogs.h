#pragma once

#include "core/json.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

// The production confirmation: the cost line with "Cancel" and "Start production". True only
// for "Start production"; dismissing it is a no.
QCoro::Task<bool> askStudioProductionStart(QWidget *context, QString costLine);

// The video model choice: "Automatic" gives the empty text, a model its "name", "Close" and
// dismissing give none.
QCoro::Task<std::optional<QString>> pickStudioVideoModel(QWidget *context, QList<Json> models);
