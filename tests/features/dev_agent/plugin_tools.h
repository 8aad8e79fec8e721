#pragma once

#include "features/dev_agent/engine/development_agent.h"
#include "preparation_tools.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

using namespace Qt::StringLiterals;

// Both tools as plugin management prepares them, stand-ins that know the plugin commands: the
// fake agent as Codex with its home, the fake Claude Code launcher with its plugin folder, on
// a machine of PreparationTools (Node.js 22.13 linked).
class PluginTools
{
public:
    explicit PluginTools(const QString &folder) : machine(folder + u"/machine"_s), m_folder(folder)
    {
        machine.linkNode();
        const QString plugins = PreparationTools::fixture(u"fake_plugins/fake_plugins.cjs"_s);
        QDir().mkpath(toolFolder(true));
        QFile::copy(PreparationTools::fixture(u"fake_claude/cli-wrapper.cjs"_s), launcher());
        QFile::copy(plugins, toolFolder(true) + u"/fake_plugins.cjs"_s);
        QFile::copy(plugins, toolFolder(false) + u"/fake_plugins.cjs"_s);
        QDir().mkpath(codexHome());
        QDir().mkpath(pluginsDirectory());
    }

    QString launcher() const { return toolFolder(true) + u"/cli-wrapper.cjs"_s; }
    QString codexHome() const { return m_folder + u"/codex-home"_s; }
    QString pluginsDirectory() const { return m_folder + u"/claude-plugins"_s; }
    // Where the tool's fake keeps its behaviour files and its records.
    QString toolFolder(bool claude) const
    {
        return claude ? m_folder + u"/claude"_s : machine.agent;
    }
    // "unsupported", "offline", "not-json", "slow", "noisy", or "" for answers.
    void setBehaviour(bool claude, const QByteArray &behaviour) const
    {
        PreparationTools::write(toolFolder(claude) + u"/plugin-behaviour"_s, behaviour);
    }
    QList<Json> calls(bool claude) const
    {
        return PreparationTools::jsonLines(toolFolder(claude) +
                                           (claude ? u"/calls.log"_s : u"/calls.jsonl"_s));
    }

    DevelopmentAgent agent(bool claude) const
    {
        DevelopmentAgent agent;
        agent.executable = machine.node();
        if (claude) {
            agent.arguments = {launcher()};
            agent.claude =
                ClaudeDevelopmentConfig{.gatewayUrl = u"http://127.0.0.1:9/api/anthropic"_s,
                                        .credential = u"/nowhere"_s,
                                        .sessionsDirectory = m_folder + u"/sessions"_s,
                                        .pluginsDirectory = pluginsDirectory(),
                                        .pluginDirectories = {}};
        } else {
            agent.arguments = {machine.agent + u"/fake_agent.mjs"_s};
            agent.codexHome = codexHome();
        }
        return agent;
    }

    PreparationTools machine;

private:
    QString m_folder;
};
