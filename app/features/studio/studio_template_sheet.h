#pragma once

#include "features/studio/shared/studio_canvas_template.h"

#include <QCoroTask>
#include <QWidget>

#include <optional>

// The choice of a new canvas's template: a header with "Close" and one row per template
// (blank, video recreation, story project). A row closes it with its template.
class StudioTemplateSheet : public QWidget
{
    Q_OBJECT

public:
    explicit StudioTemplateSheet(QWidget *context, QWidget *parent = nullptr);

    static QCoro::Task<std::optional<StudioCanvasTemplate>> choose(QWidget *context);
    static QString rowKey(StudioCanvasTemplate canvasTemplate);
};
