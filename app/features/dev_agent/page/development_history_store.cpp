/*
 * Keeps the chats of each project in a JSON file of their own. Reading checks the document's shape
 * and rebuilds the chats from it; saving takes a finished document and writes it on a pool thread.
 * Saves are chained through one shared task, so they reach the disk in the order they were asked
 * for. A file that cannot be read is moved aside on opening, and if that fails, further saves for
 * the project are refused so that it is not overwritten.
 */
#include "features/dev_agent/page/development_history_store.h"

#include "core/app_clock.h"
#include "core/format_exception.h"
#include "features/dev_agent/engine/development_file_system_exception.h"
#include "features/dev_agent/engine/local_development_project.h"
#include "features/dev_agent/page/development_turn.h"
#include "features/dev_agent/page/project_chats.h"
#include "features/dev_agent/page/project_workspace.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFuture>
#include <QPromise>
#include <QThreadPool>

#include <qcorofuture.h>

#include <cstdio>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

constexpr int kHistoryVersion = 1;

QString sha256Hex(const QString &text)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex());
}

QCoro::Task<> completed()
{
    co_return;
}

// Turns a task into one that ends without a result or an exception, which makes it fit as a link
// in the chain of saves.
template <typename T> QCoro::Task<> settled(SharedTask<T> task)
{
    try {
        co_await task;
    } catch (...) {
    }
}

QCoro::Task<DevelopmentHistoryStore::Outcome> ready(DevelopmentHistoryStore::Outcome outcome)
{
    co_return outcome;
}

// Encodes and writes on a pool thread: the document was copied on the event loop and is
// used by this job alone.
QFuture<bool> writeInPool(QString file, Json document)
{
    // A QPromise cannot be copied, so it is shared: the job keeps it alive after this function has
    // returned.
    auto promise = std::make_shared<QPromise<bool>>();
    QFuture<bool> future = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start(
        [promise, file = std::move(file), document = std::move(document)] {
            QString error;
            promise->addResult(DevelopmentHistoryStore::writeDurably(
                file, QByteArray::fromStdString(document.dump()), &error));
            promise->finish();
        });
    return future;
}

// Does not start writing until the save before it is over, even if that one was for another
// project.
QCoro::Task<DevelopmentHistoryStore::Outcome>
writeAfter(SharedTask<void> previous, QString file, Json document)
{
    co_await previous;
    QFuture<bool> writing = writeInPool(std::move(file), std::move(document));
    const bool written = co_await writing;
    co_return written ? DevelopmentHistoryStore::Outcome::written
                      : DevelopmentHistoryStore::Outcome::failed;
}

[[noreturn]] void refuse(const QString &what)
{
    throw FormatException(what);
}

} // namespace

// The chain begins with a finished task, so the first save has nothing to wait for.
DevelopmentHistoryStore::DevelopmentHistoryStore(QString directory, AppClock &clock)
    : m_directory(std::move(directory)), m_clock(clock), m_saving(completed())
{}

DevelopmentHistoryStore::~DevelopmentHistoryStore() = default;

QString DevelopmentHistoryStore::directoryFor(const QString &dataRoot, const QString &recentKey)
{
    return dataRoot + u"/history/"_s + sha256Hex(recentKey);
}

// Hashing turns a path of any length, slashes included, into 64 hex digits that are valid as a
// file name. The same path gives the same name, but the path cannot be read back from it.
QString DevelopmentHistoryStore::fileNameFor(const QString &projectPath)
{
    return sha256Hex(projectPath) + u".json"_s;
}

QString DevelopmentHistoryStore::fileOf(const QString &projectPath) const
{
    return m_directory + u'/' + fileNameFor(projectPath);
}

bool DevelopmentHistoryStore::exists(const QString &projectPath) const
{
    return QFileInfo::exists(fileOf(projectPath));
}

// Any malformed part rejects the whole document with an exception, so half a history is not
// returned. Only "active" may be missing.
std::shared_ptr<ProjectChats> DevelopmentHistoryStore::decode(
    const LocalDevelopmentProject &project, const QByteArray &text, AppClock &clock)
{
    const std::optional<Json> root = parseJson(text);
    if (!root || !root->is_object())
        refuse(u"Unreadable AI development history"_s);
    const Json *version = JsonRead::find(*root, "version");
    // The version must be equal, so older and newer numbers are refused alike.
    if (!version || !version->is_number_integer() || version->get<qint64>() != kHistoryVersion)
        refuse(u"Unsupported AI development history version"_s);
    const Json *chats = JsonRead::find(*root, "chats");
    if (!chats || !chats->is_array())
        refuse(u"Unreadable AI development history: chats"_s);
    const Json *active = JsonRead::find(*root, "active");
    if (active && !active->is_number_integer())
        refuse(u"Unreadable AI development history: active"_s);

    auto result = std::make_shared<ProjectChats>(project);
    for (const Json &chat : *chats) {
        if (!chat.is_array())
            refuse(u"Unreadable AI development history: chat"_s);
        if (chat.empty())
            continue;
        auto workspace = std::make_shared<ProjectWorkspace>();
        workspace->turns.reserve(qsizetype(chat.size()));
        for (const Json &turn : chat)
            workspace->turns.append(DevelopmentTurn::fromHistory(turn, clock));
        result->chats.append(std::move(workspace));
    }
    if (!result->chats.isEmpty()) {
        // With three chats, an index of 1 selects the second; 3, a negative number or a missing
        // value selects the last. The enclosing test matters because last() needs a list that is
        // not empty.
        const qint64 index = active ? active->get<qint64>() : -1;
        result->setActive(index >= 0 && index < result->chats.size()
                              ? result->chats.at(qsizetype(index))
                              : result->chats.last());
    }
    return result;
}

std::shared_ptr<ProjectChats>
DevelopmentHistoryStore::read(const LocalDevelopmentProject &project) const
{
    const QString path = fileOf(project.path());
    QFile file(path);
    // A missing file means no history yet and gives empty chats, not an error.
    if (!file.exists())
        return std::make_shared<ProjectChats>(project);
    if (!file.open(QIODevice::ReadOnly))
        throw DevelopmentFileSystemException(path, file.errorString());
    const QByteArray text = file.readAll();
    // readAll does not report a failure itself and may return part of the file, so the error is
    // checked before decoding.
    if (file.error() != QFileDevice::NoError)
        throw DevelopmentFileSystemException(path, file.errorString());
    return decode(project, text, m_clock);
}

std::shared_ptr<ProjectChats>
DevelopmentHistoryStore::readForOpen(const LocalDevelopmentProject &project)
{
    try {
        return read(project);
    } catch (...) {
        const QString path = fileOf(project.path());
        const QString aside = path + u".unreadable-"_s +
                              m_clock.wallTime().toUTC().toString(u"yyyyMMdd'T'HHmmsszzz'Z'"_s);
        // A newer build's file, or a damaged one: kept where no save of ours can reach it.
        if (QFileInfo::exists(path) && !QFile::rename(path, aside))
            m_blocked.insert(project.path());
        // Rethrown in either case, so the caller learns the cause. After a successful move, the
        // next read finds no file and starts with empty chats.
        throw;
    }
}

// Copies the chats into a document that a pool thread can use while they go on changing. No chats
// give null, which save takes as nothing to write, leaving a file on disk as it is.
Json DevelopmentHistoryStore::snapshot(ProjectChats &chats)
{
    if (chats.chats.isEmpty())
        return nullptr;
    Json list = Json::array();
    for (const std::shared_ptr<ProjectWorkspace> &chat : chats.chats) {
        Json turns = Json::array();
        for (const std::shared_ptr<DevelopmentTurn> &turn : chat->turns)
            turns.push_back(turn->toHistory());
        list.push_back(std::move(turns));
    }
    return {
        {"version", kHistoryVersion}, {"active", chats.activeIndex()}, {"chats", std::move(list)}};
}

SharedTask<DevelopmentHistoryStore::Outcome>
DevelopmentHistoryStore::save(const QString &projectPath, Json document)
{
    if (document.is_null())
        return SharedTask<Outcome>(ready(Outcome::nothing));
    if (m_blocked.contains(projectPath))
        return SharedTask<Outcome>(ready(Outcome::failed));
    // The new job waits for the last one and then becomes the end of the chain in its settled
    // form, so a save that throws does not stop the next. The caller gets the job itself, with its
    // real outcome.
    SharedTask<Outcome> job(writeAfter(m_saving, fileOf(projectPath), std::move(document)));
    m_saving = SharedTask<void>(settled(job));
    return job;
}

// Writes beside the target and renames over it, so a reader finds the old content or the new, not
// a mixture. The temporary file shares the folder because a rename cannot cross file systems.
bool DevelopmentHistoryStore::writeDurably(const QString &path,
                                           const QByteArray &bytes,
                                           QString *error)
{
    const auto fail = [error](const QString &message) {
        if (error)
            *error = message;
        return false;
    };
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        return fail(u"cannot create "_s + folder);
    const QString temporary = path + u".tmp"_s;
    QFile file(temporary);
    // Unbuffered, as writeFileAtomically writes: a short write shows in the count.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        return fail(u"cannot write "_s + temporary + u": "_s + file.errorString());
    // The data is forced to disk before the rename; otherwise a power loss could leave the final
    // name on an incomplete file.
    if (file.write(bytes) != bytes.size() || ::fsync(file.handle()) != 0) {
        // The message is built before close and remove, which can change the error text.
        const QString message = u"write failed for "_s + temporary + u": "_s + file.errorString();
        file.close();
        file.remove();
        return fail(message);
    }
    file.close();
    // std::rename replaces an existing file, which QFile::rename refuses to do.
    if (std::rename(QFile::encodeName(temporary).constData(),
                    QFile::encodeName(path).constData()) != 0) {
        QFile::remove(temporary);
        return fail(u"cannot replace "_s + path);
    }
    return true;
}
