#pragma once

#include "fake_response.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>

#include <nlohmann/json.hpp>

// What the short-drama projects list and its creation page show of the development service:
// - visual styles with covers the service draws itself, none of them "xianxia-live-action", so
//   the creation page offers its default style by its id;
// - a project without "stage" and one with stage 7, at the head of the list;
// - "org-harbor-studio", whose first project-list request answers 500 (then it lists as any).

// The session's "visualStyles", with cover addresses under origin.
nlohmann::ordered_json tavviDevVisualStyles(const QString &origin);
// The cover picture of a style, a PNG named "<id>.png".
FakeResponse tavviDevCover(const QString &name);
// The projects the list shows first.
QList<nlohmann::ordered_json> tavviDevListProjects();

// The organisations whose first list request fails, once each for the run.
class TavviDevListFailures
{
public:
    // True the first time it is asked for a failing organisation.
    bool failsFirst(const QByteArray &orgId);

private:
    QSet<QByteArray> m_failed;
};
