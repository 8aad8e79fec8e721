#pragma once

#include "core/json.h"
#include "features/dev_agent/engine/development_agent.h"
#include "support/test_paths.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <QStandardPaths>
#include <QString>

#include <signal.h>

using namespace Qt::StringLiterals;

// A copy of tests/support/ai_development/fake_agent in a folder of the test's, steered by the
// scenario written beside it; every start leaves a call record there.
class FakeAgent
{
public:
    explicit FakeAgent(const QString &folder) : m_folder(folder)
    {
        QDir().mkpath(folder);
        QFile::copy(TestPaths::source(KESTRIN_AI_DEVELOPMENT_FIXTURES) +
                        u"/fake_agent/fake_agent.mjs"_s,
                    script());
    }

    ~FakeAgent() { killAll(); }

    QString script() const { return m_folder + u"/fake_agent.mjs"_s; }
    static QString node() { return QStandardPaths::findExecutable(u"node"_s); }

    void setScenario(const Json &scenario) const
    {
        QFile file(m_folder + u"/scenario.json"_s);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(toJsonBytes(scenario));
    }

    // Started as Node.js with the script, as a prepared agent is.
    DevelopmentAgent agent() const
    {
        DevelopmentAgent agent;
        agent.executable = node();
        agent.arguments = {script()};
        agent.configArguments = {u"-c"_s, u"model_provider=\"kestrin\""_s};
        agent.defaultModel = u"fake-model"_s;
        return agent;
    }

    QList<Json> calls() const
    {
        QList<Json> calls;
        const QList<QByteArray> lines = linesOf(u"calls.jsonl"_s);
        for (const QByteArray &line : lines) {
            if (std::optional<Json> call = parseJson(line))
                calls.append(*call);
        }
        return calls;
    }

    // The pids a scenario's process tree recorded, the agent's first.
    QList<qint64> pids() const
    {
        QList<qint64> pids;
        const QList<QByteArray> lines = linesOf(u"pids"_s);
        for (const QByteArray &line : lines) {
            bool ok = false;
            const qint64 pid = line.trimmed().toLongLong(&ok);
            if (ok)
                pids.append(pid);
        }
        return pids;
    }

    // Kills what the tree left running; a pid taken since by another program is left alone.
    void killAll() const
    {
        const QList<qint64> all = pids();
        for (const qint64 pid : all) {
            QFile commandLine(u"/proc/%1/cmdline"_s.arg(pid));
            if (!commandLine.open(QIODevice::ReadOnly))
                continue;
            const QByteArray text = commandLine.readAll();
            if (text.contains("sleep") || text.contains(script().toUtf8()))
                ::kill(static_cast<pid_t>(pid), SIGKILL);
        }
    }

private:
    // The lines of a file the fake wrote beside itself; none when it wrote none.
    QList<QByteArray> linesOf(const QString &name) const
    {
        QFile file(m_folder + u'/' + name);
        return file.open(QIODevice::ReadOnly) ? file.readAll().split('\n') : QList<QByteArray>();
    }

    QString m_folder;
};
