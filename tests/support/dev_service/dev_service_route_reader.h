#pragma once

#include "dev_service/dev_service_route.h"

#include <QDir>

#include <nlohmann/json.hpp>

#include <stdexcept>

// Reads the entries of a fixture file into routes (the format is in dev_service_fixtures.h).
class DevServiceRouteReader
{
public:
    class Error : public std::runtime_error
    {
    public:
        using std::runtime_error::runtime_error;
    };

    // Files an entry names ("bodyFile", "streamFile") are found relative to folder.
    DevServiceRouteReader(QString area, QDir folder);

    // Throws Error naming what is wrong with the entry.
    DevServiceRoute read(const nlohmann::ordered_json &entry) const;

private:
    FakeResponse answerOf(const nlohmann::ordered_json &answer) const;
    QByteArray fileContent(const nlohmann::ordered_json &answer, const char *key) const;

    QString m_area;
    QDir m_folder;
};
