#pragma once

#include <QString>

#include <functional>

class QWidget;

// The centred message with one button that the billing and usage pages show for a login prompt,
// a failure or an empty answer. The button's action runs in host's context; its fonts follow
// host's theme.
QWidget *billingCentredView(QWidget *host,
                            const QString &name,
                            const QString &message,
                            const QString &button,
                            std::function<void()> action);
