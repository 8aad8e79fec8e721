#pragma once

#include "core/single_child_widget.h"

class AiSharingController;

// Carries the AI-sharing consent controller to every page below it. changed() is emitted
// when the scope is given a different controller.
class AiSharingScope : public SingleChildWidget
{
    Q_OBJECT

public:
    // The controller is not owned and outlives the scope or is replaced before it goes.
    explicit AiSharingScope(AiSharingController *controller = nullptr, QWidget *parent = nullptr);

    AiSharingController *controller() const { return m_controller; }
    void setController(AiSharingController *controller);

    // The controller of the nearest scope, or nullptr.
    static AiSharingController *of(const QWidget *widget);

Q_SIGNALS:
    void changed();

private:
    AiSharingController *m_controller = nullptr;
};
