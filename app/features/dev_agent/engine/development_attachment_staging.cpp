/*
 * Copies one turn's attachments under the given root, each into a numbered folder of its own, and
 * returns records that point at the copies. One Stager serves the whole call, so the items share
 * the entry and byte budgets. Pasted bytes are written directly, while paths are first checked for
 * kind, name and overlap with the root and then copied recursively. The first problem throws and
 * leaves what was already copied on disk.
 */
#include "features/dev_agent/engine/development_attachment_staging.h"

#include "features/dev_agent/engine/development_exception.h"
#include "features/dev_agent/engine/development_file_system_exception.h"

#include <QStringList>

#include <filesystem>
#include <fstream>
#include <system_error>

using namespace Qt::StringLiterals;
namespace fs = std::filesystem;

namespace {

constexpr qsizetype kMaxAttachments = 10;
constexpr qint64 kMaxBytes = 20 * 1024 * 1024;
constexpr qint64 kMaxEntries = 1000;

fs::path pathOf(const QString &path)
{
    return fs::path(path.toStdString());
}

QString textOf(const fs::path &path)
{
    return QString::fromStdString(path.string());
}

bool isGit(const QString &name)
{
    return name.toLower() == u".git"_s;
}

class Stager
{
public:
    // The entry that brings the counter to 0 still passes: the 1,000th is accepted and the 1,001st
    // throws.
    void takeEntry()
    {
        if (--m_entries < 0)
            throw DevelopmentException(&DevAgentTexts::attachmentSizeLimit);
    }

    void takeBytes(qint64 count)
    {
        m_bytes -= count;
        if (m_bytes < 0)
            throw DevelopmentException(&DevAgentTexts::attachmentSizeLimit);
    }

    // Copies depth-first and charges the budgets before it writes, so a file over the remaining
    // bytes is never copied. A folder holding two files costs three entries.
    void copy(const fs::path &source, const fs::path &target, fs::file_type type)
    {
        takeEntry();
        std::error_code error;
        if (type == fs::file_type::directory) {
            fs::create_directories(target, error);
            if (error)
                throw DevelopmentFileSystemException(textOf(target), error);
            fs::directory_iterator entries(source, error);
            if (error)
                throw DevelopmentFileSystemException(textOf(source), error);
            for (const fs::directory_entry &entry : entries) {
                const QString name = QString::fromStdString(entry.path().filename().string());
                if (isGit(name))
                    continue;
                const fs::file_type entryType = typeOf(entry.path());
                // Following a link could lead out of the attached folder or round in a cycle.
                // Links and .git entries are passed over before the recursive call, so they use up
                // no budget.
                if (entryType == fs::file_type::symlink)
                    continue;
                copy(entry.path(), target / entry.path().filename(), entryType);
            }
            return;
        }
        // Staging admits only regular files and folders at the top, so this stops sockets, pipes
        // and devices found deeper down.
        if (type != fs::file_type::regular)
            throw DevelopmentException(&DevAgentTexts::attachmentNotRegularFile);
        const std::uintmax_t size = fs::file_size(source, error);
        if (error)
            throw DevelopmentFileSystemException(textOf(source), error);
        takeBytes(static_cast<qint64>(size));
        fs::copy_file(source, target, fs::copy_options::overwrite_existing, error);
        if (error)
            throw DevelopmentFileSystemException(textOf(source), error);
    }

    // The type of path itself, a link not followed.
    static fs::file_type typeOf(const fs::path &path)
    {
        std::error_code error;
        const fs::file_status status = fs::symlink_status(path, error);
        // A missing path may set error too; it is returned as not_found so that staging refuses it
        // as unsupported instead of reporting a disk failure.
        if (error && status.type() != fs::file_type::not_found)
            throw DevelopmentFileSystemException(textOf(path), error);
        return status.type();
    }

private:
    qint64 m_entries = kMaxEntries;
    qint64 m_bytes = kMaxBytes;
};

fs::path attachmentFolder(const QString &root, qsizetype index)
{
    const fs::path folder = pathOf(root + u"/attachments/"_s + QString::number(index));
    std::error_code error;
    fs::create_directories(folder, error);
    if (error)
        throw DevelopmentFileSystemException(textOf(folder), error);
    return folder;
}

// The root with its links resolved as far as it exists, so it compares with a resolved folder.
fs::path resolvedRoot(const QString &root)
{
    std::error_code error;
    const fs::path resolved = fs::weakly_canonical(pathOf(root), error);
    return error ? pathOf(root).lexically_normal() : resolved;
}

// Compares whole segments, not characters: /tmp/run1 is inside /tmp but not inside /tmp/run,
// because run1 differs from run. Both paths need their links resolved beforehand, or a link could
// hide the overlap.
bool isSameOrInside(const fs::path &inner, const fs::path &outer)
{
    auto outerPart = outer.begin();
    auto innerPart = inner.begin();
    for (; outerPart != outer.end(); ++outerPart, ++innerPart) {
        if (outerPart->empty())
            continue;
        if (innerPart == inner.end() || *innerPart != *outerPart)
            return false;
    }
    return true;
}

} // namespace

QList<DevelopmentAttachment> stageDevelopmentAttachments(const QString &root,
                                                         const QList<DevelopmentAttachment> &items)
{
    if (items.size() > kMaxAttachments)
        throw DevelopmentException(&DevAgentTexts::attachmentCountLimit);
    Stager stager;
    QList<DevelopmentAttachment> staged;
    for (const DevelopmentAttachment &item : items) {
        // Each pass appends one record or throws, so this equals the item's position, and two
        // attachments of the same name land in different folders.
        const qsizetype index = staged.size();
        if (item.bytes) {
            stager.takeBytes(item.bytes->size());
            stager.takeEntry();
            const fs::path target = attachmentFolder(root, index) / "clipboard.png";
            std::ofstream file(target, std::ios::binary | std::ios::trunc);
            file.write(item.bytes->constData(), item.bytes->size());
            // Closing flushes, so the check after it catches a failed open, write or flush alike.
            file.close();
            if (!file)
                throw DevelopmentFileSystemException(textOf(target), u"write failed"_s);
            staged.append({.path = textOf(target), .name = item.name, .kind = item.kind});
            continue;
        }
        // A link given as the attachment itself has the type symlink, fits no kind and is refused.
        const fs::file_type type = Stager::typeOf(pathOf(item.path));
        // Empty segments are dropped, so "/home/docs/" yields "docs", while "/" yields no name and
        // is refused.
        QStringList segments = item.path.split(u'/', Qt::SkipEmptyParts);
        const QString name = segments.isEmpty() ? QString() : segments.last();
        const bool folder = item.kind == DevelopmentAttachmentKind::folder;
        const bool fits =
            folder ? type == fs::file_type::directory : type == fs::file_type::regular;
        if (!fits || name.isEmpty() || isGit(name))
            throw DevelopmentException(&DevAgentTexts::attachmentUnsupported);
        if (folder) {
            std::error_code error;
            const fs::path resolved = fs::canonical(pathOf(item.path), error);
            if (error)
                throw DevelopmentFileSystemException(item.path, error);
            // Refuses a folder that is the staging root or holds it: the copy would land in the
            // tree being read and could keep descending into itself.
            if (isSameOrInside(resolvedRoot(root), resolved))
                throw DevelopmentException(&DevAgentTexts::attachmentInsideTemporary);
        }
        QString targetName = name;
        // Only the path on disk changes: "a,b.png" is stored as "a_b.png".
        if (item.kind == DevelopmentAttachmentKind::image)
            targetName.replace(u',', u'_');
        const fs::path target = attachmentFolder(root, index) / targetName.toStdString();
        stager.copy(pathOf(item.path), target, type);
        // The name as the user gave it, commas included.
        staged.append({.path = textOf(target),
                       .name = item.name.isEmpty() ? name : item.name,
                       .kind = item.kind});
    }
    return staged;
}
