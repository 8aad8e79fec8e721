/*
 * Walks a folder tree with a stack of paths and a single open directory stream, collecting what it
 * finds in a MentionIndex. step() drives it: openNext() pops a path and opens it, readdir gives
 * the children, and add() records each kept child and pushes folders back on the stack. Stack,
 * stream and entries live in the object, so a walk stopped by its budget resumes at the next
 * child.
 */
#include "features/dev_agent/page/mention_path_index.h"

#include "features/dev_agent/page/ai_development_page_state.h"

#include <QFile>
#include <QWidget>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

DIR *streamOf(void *stream)
{
    return static_cast<DIR *>(stream);
}

// Without following a link in the last component, so a folder swapped for a link between
// being found and being listed is not walked into. The root may itself be a link.
DIR *openFolder(const QString &path, bool root)
{
    const QByteArray encoded = QFile::encodeName(path);
    int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
    if (!root)
        flags |= O_NOFOLLOW;
    const int descriptor = ::open(encoded.constData(), flags);
    if (descriptor < 0)
        return nullptr;
    // On success the stream owns the descriptor and closedir releases both; on failure the
    // descriptor still has to be closed here.
    DIR *stream = ::fdopendir(descriptor);
    if (!stream)
        ::close(descriptor);
    return stream;
}

} // namespace

MentionPathIndex::MentionPathIndex(QString root, StillWanted stillWanted)
    : m_root(std::move(root)), m_stillWanted(std::move(stillWanted))
{
    // Length of the prefix that add() cuts off: for root "/home/p" it is 8, so "/home/p/src/a.cpp"
    // becomes "src/a.cpp"; for "/" it is 1.
    m_cut = m_root.endsWith(u'/') ? m_root.size() : m_root.size() + 1;
    m_stack.append(m_root);
}

MentionPathIndex::~MentionPathIndex()
{
    closeFolder();
}

void MentionPathIndex::closeFolder()
{
    if (m_stream)
        ::closedir(streamOf(m_stream));
    m_stream = nullptr;
}

bool MentionPathIndex::openNext()
{
    while (!m_stream) {
        if (m_stack.isEmpty())
            return false;
        const QString folder = m_stack.takeLast();
        // The exchange gives false on the first call only, so just the root, popped first, is
        // opened without O_NOFOLLOW.
        m_stream = openFolder(folder, !std::exchange(m_rootOpened, true));
        if (!m_stream) {
            // No permission, removed meanwhile: skipped, the walk goes on.
            ++m_unlisted;
            continue;
        }
        m_folder = folder.endsWith(u'/') ? folder : folder + u'/';
    }
    return true;
}

void MentionPathIndex::add(const QString &name, bool folder)
{
    MentionEntry entry;
    entry.attachment.path = m_folder + name;
    entry.attachment.name = name;
    entry.attachment.kind = folder ? DevelopmentAttachmentKind::folder
                            : AiDevelopmentPageState::hasImageExtension(name)
                                ? DevelopmentAttachmentKind::image
                                : DevelopmentAttachmentKind::file;
    entry.relativePath = entry.attachment.path.mid(m_cut);
    // Only queued here: the stream at hand is read to its end before openNext() takes another
    // folder.
    if (folder)
        m_stack.append(entry.attachment.path);
    m_entries.append(std::move(entry));
}

MentionPathIndex::Progress MentionPathIndex::step(qsizetype children)
{
    // Without this flag the emptied stack would make a later step report done.
    if (m_abandoned)
        return Progress::abandoned;
    qsizetype handled = 0;
    while (handled < children) {
        if (!openNext())
            return Progress::done;
        // readdir returns null both at the end and on an error, and leaves errno alone at the end,
        // so it must be zero beforehand.
        errno = 0;
        const dirent *child = ::readdir(streamOf(m_stream));
        if (!child) {
            // The end, or an error that ends this folder's listing with what it gave.
            if (errno != 0)
                ++m_unlisted;
            closeFolder();
            continue;
        }
        if (!m_stillWanted()) {
            m_abandoned = true;
            closeFolder();
            m_stack.clear();
            m_entries = MentionIndex();
            return Progress::abandoned;
        }
        // Counted before the filters below, so skipped children use up the budget too.
        ++handled;
        const char *raw = child->d_name;
        if (std::strcmp(raw, ".") == 0 || std::strcmp(raw, "..") == 0)
            continue;
        const QString name = QFile::decodeName(raw);
        if (name.toLower() == u".git"_s)
            continue;
        unsigned char type = child->d_type;
        // Some file systems leave the type unknown. The raw name is looked up relative to the open
        // folder, and whatever is neither folder nor regular file becomes DT_LNK, which both tests
        // below pass over.
        if (type == DT_UNKNOWN) {
            struct stat info;
            if (::fstatat(::dirfd(streamOf(m_stream)), raw, &info, AT_SYMLINK_NOFOLLOW) != 0)
                continue;
            type = S_ISDIR(info.st_mode) ? DT_DIR : S_ISREG(info.st_mode) ? DT_REG : DT_LNK;
        }
        if (type == DT_DIR)
            add(name, true);
        else if (type == DT_REG)
            add(name, false);
        // Links, sockets, devices and the like are never offered.
    }
    // May say more when the open folder has no children left; the next step finds that out.
    return m_stream || !m_stack.isEmpty() ? Progress::more : Progress::done;
}

MentionPathIndex::Progress MentionPathIndex::run()
{
    Progress progress = Progress::more;
    while (progress == Progress::more)
        progress = step(4096);
    return progress;
}

MentionIndex MentionPathIndex::takeEntries()
{
    return std::exchange(m_entries, {});
}
