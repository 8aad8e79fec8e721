/*
 * Hands the consent controller down the widget tree: of() asks the nearest scope, and setting the
 * same controller again emits nothing, so listeners react only to real changes.
 */
#include "core/consent/ai_sharing_scope.h"

#include "core/inherited_scope.h"

AiSharingScope::AiSharingScope(AiSharingController *controller, QWidget *parent)
    : SingleChildWidget(parent), m_controller(controller)
{}

void AiSharingScope::setController(AiSharingController *controller)
{
    if (m_controller == controller)
        return;
    m_controller = controller;
    Q_EMIT changed();
}

AiSharingController *AiSharingScope::of(const QWidget *widget)
{
    const auto *scope = nearestScope<AiSharingScope>(widget);
    return scope ? scope->controller() : nullptr;
}
