#pragma once

#include <QString>

#include <functional>

class QWidget;

// The catalogue's state views, each built for one showing in the language of context.
namespace MarketplaceStateViews {

// filtered: apps exist but the tab and query match none.
QWidget *emptyState(bool filtered, QWidget *context);
// Centred: a warning, the message and the retry (object name "marketplace-retry").
QWidget *errorState(const QString &message, std::function<void()> retry, QWidget *context);
// A strip in the error container colour with the message and a retry text button.
QWidget *inlineError(const QString &message,
                     std::function<void()> retry,
                     QWidget *context,
                     const QString &name = QStringLiteral("marketplace-inline-error"));
// A strip in the secondary container colour with the message alone: a fact, nothing to
// retry.
QWidget *notice(const QString &message, QWidget *context, const QString &name);
QWidget *loginRequired(std::function<void()> login, QWidget *context);
// A centred text, for "No catalog apps are installed on this device."
QWidget *centredText(const QString &text, const QString &name);

} // namespace MarketplaceStateViews
