#pragma once

#include <QCoroTask>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

// The proxy variables (http_proxy, https_proxy, all_proxy, no_proxy, any letter case) the
// coding agent's tools get: the application's own, completed from the system proxy settings
// in the form "scutil --proxy" prints them. In order: the environment's entries first, then
// additions.
using DevelopmentProxyVariables = QList<QPair<QString, QString>>;

// Pure: the environment's proxy variables, plus the system's HTTP and HTTPS proxies (or its
// SOCKS proxy as socks5h) where neither all_proxy nor that variable is set, plus no_proxy
// from the exclusions when something was added and no no_proxy exists.
DevelopmentProxyVariables developmentProxyEnvironment(const DevelopmentProxyVariables &environment,
                                                      const QString &systemSettings);

// Asks the desktop portal which proxy serves target, the service the tools reach (for at most
// 2 s; a missing or slow portal gives no settings), computes the variables for the
// application's environment and gives each configured one under both letter cases. Never
// fails.
QCoro::Task<DevelopmentProxyVariables> resolveDevelopmentProxyEnvironment(QUrl target);
