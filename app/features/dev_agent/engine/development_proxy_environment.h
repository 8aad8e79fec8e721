#pragma once

#include <QCoroTask>
#include <QList>
#include <QPair>
#include <QString>

class AppClock;

// The proxy variables (http_proxy, https_proxy, all_proxy, no_proxy, any letter case) the
// coding agent's tools get: the application's own, completed from the system proxy settings
// as "scutil --proxy" prints them. In order: the environment's entries first, then additions.
using DevelopmentProxyVariables = QList<QPair<QString, QString>>;

// Pure: the environment's proxy variables, plus the system's HTTP and HTTPS proxies (or its
// SOCKS proxy as socks5h) where neither all_proxy nor that variable is set, plus no_proxy
// from the exclusions when something was added and no no_proxy exists.
DevelopmentProxyVariables developmentProxyEnvironment(const DevelopmentProxyVariables &environment,
                                                      const QString &systemSettings);

// Runs "/usr/sbin/scutil --proxy" for at most 2 s (a missing, failing or slow one gives no
// settings) and computes the variables for the application's environment. Never fails.
QCoro::Task<DevelopmentProxyVariables> resolveDevelopmentProxyEnvironment(AppClock &clock);
