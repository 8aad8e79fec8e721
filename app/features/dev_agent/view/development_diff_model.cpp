/*
 * Presents a review as a flat list: the changed files, one heading, then the lines of the patch.
 * setReview() scans the patch once, counting lines and noting where every 64th begins, and
 * lineBytes() later finds a row's text from those offsets instead of storing each line. The
 * longest path and longest line are noted along the way, measured by length and not by drawn
 * width.
 */
#include "features/dev_agent/view/development_diff_model.h"

#include "core/utf8_text.h"
#include "features/dev_agent/engine/development_review.h"

#include <QtAlgorithms>
#include <QtEndian>

#include <cstring>

using namespace Qt::StringLiterals;

namespace {

// Lines between two checkpoints. A larger stride saves memory but makes lineBytes() walk further,
// at most 63 lines now.
constexpr qsizetype kStride = 64;

// 0x80 in each byte of word that is a line feed, and nothing in the others.
quint64 lineFeedsIn(quint64 word)
{
    // The exclusive or turns a line feed into zero. Adding 0x7f to the low seven bits sets the top
    // bit unless they are all zero, and cannot carry into the next byte. So 0x0a ends as 0x80,
    // while 0x41 and 0x8a both end as 0.
    constexpr quint64 kLow7 = 0x7f7f7f7f7f7f7f7fULL;
    const quint64 other = word ^ 0x0a0a0a0a0a0a0a0aULL;
    return ~(((other & kLow7) + kLow7) | other | kLow7);
}

} // namespace

DevelopmentDiffModel::DevelopmentDiffModel(QObject *parent) : QAbstractListModel(parent)
{}

void DevelopmentDiffModel::setReview(std::shared_ptr<DevelopmentReview> review)
{
    beginResetModel();
    m_review = std::move(review);
    m_patch.clear();
    m_checkpoints.clear();
    m_lines = 0;
    // The remembered position belongs to the old patch; -1 keeps lineBytes() from starting there.
    m_foundLine = -1;
    m_files = 0;
    m_longestLine = -1;
    m_longestFile = -1;
    if (m_review) {
        const QList<DevelopmentFileChange> &changes = m_review->changes();
        m_files = int(changes.size());
        qsizetype longest = -1;
        for (int index = 0; index < m_files; ++index) {
            if (changes.at(index).path.size() > longest) {
                longest = changes.at(index).path.size();
                m_longestFile = index;
            }
        }
        // The one pass, eight bytes at a time; a trailing line feed gives a last, empty line.
        m_patch = m_review->patchBytes();
        const char *bytes = m_patch.constData();
        const qsizetype size = m_patch.size();
        qsizetype line = 0;
        qsizetype lineStart = 0;
        longest = -1;
        m_checkpoints.append(0);
        const auto feedAt = [&](qsizetype at) {
            if (at - lineStart > longest) {
                longest = at - lineStart;
                m_longestLine = int(line);
            }
            lineStart = at + 1;
            if (++line % kStride == 0)
                m_checkpoints.append(lineStart);
        };
        qsizetype at = 0;
        for (; at + 8 <= size; at += 8) {
            // Little-endian order puts the first byte in memory lowest, so trailing zeros divided
            // by 8 give its offset: a feed in byte 3 sets bit 31, and 31 / 8 = 3. Clearing the
            // lowest set bit moves on to the next feed.
            quint64 feeds = lineFeedsIn(qFromLittleEndian(qFromUnaligned<quint64>(bytes + at)));
            for (; feeds != 0; feeds &= feeds - 1)
                feedAt(at + qsizetype(qCountTrailingZeroBits(feeds) / 8));
        }
        for (; at < size; ++at) {
            if (bytes[at] == '\n')
                feedAt(at);
        }
        // No feed ends the last line, so it is compared here. An empty patch still counts as one
        // empty line, since 0 exceeds -1.
        if (size - lineStart > longest)
            m_longestLine = int(line);
        m_lines = line + 1;
    }
    endResetModel();
}

void DevelopmentDiffModel::setLabels(const QString &binaryFile, const QString &heading)
{
    if (m_binaryFile == binaryFile && m_heading == heading)
        return;
    m_binaryFile = binaryFile;
    m_heading = heading;
    // Only the file rows and the heading, which is row m_files, use these labels; the patch lines
    // stay as they are.
    if (m_review)
        Q_EMIT dataChanged(index(0), index(m_files), {Qt::DisplayRole});
}

int DevelopmentDiffModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid() || !m_review)
        return 0;
    return m_files + 1 + int(m_lines);
}

DevelopmentDiffModel::Kind DevelopmentDiffModel::kind(int row) const
{
    if (row < m_files)
        return Kind::file;
    return row == m_files ? Kind::heading : Kind::line;
}

// Needs 0 <= line < m_lines. The view points into m_patch, so it must not be used after
// setReview() replaces the patch.
QByteArrayView DevelopmentDiffModel::lineBytes(qsizetype line) const
{
    qsizetype current = (line / kStride) * kStride;
    qsizetype start = m_checkpoints.at(line / kStride);
    if (m_foundLine >= current && m_foundLine <= line) {
        current = m_foundLine;
        start = m_foundStart;
    }
    const char *begin = m_patch.constData();
    const size_t size = size_t(m_patch.size());
    // Each line before the target ends in a feed, so this search cannot come back null.
    for (; current < line; ++current)
        start = static_cast<const char *>(std::memchr(begin + start, '\n', size - size_t(start))) -
                begin + 1;
    m_foundLine = line;
    m_foundStart = start;
    const auto *feed =
        static_cast<const char *>(std::memchr(begin + start, '\n', size - size_t(start)));
    return QByteArrayView(begin + start, (feed ? feed - begin : m_patch.size()) - start);
}

QString DevelopmentDiffModel::sourceText(int row) const
{
    if (!m_review || row < 0 || row >= rowCount())
        return {};
    if (row == m_files)
        return m_heading;
    if (row > m_files)
        return utf8Text(lineBytes(row - m_files - 1));
    const DevelopmentFileChange &change = m_review->changes().at(row);
    // Without an added count the row shows the binary label; a missing removed count reads as 0.
    if (!change.added)
        return change.path + u"  "_s + m_binaryFile;
    return change.path + u"  +"_s + QString::number(*change.added) + u"  \u2212"_s +
           QString::number(change.removed.value_or(0));
}

QString DevelopmentDiffModel::entryText(int row) const
{
    QString text = sourceText(row);
    // An empty patch line is shown as one space, while sourceText() still returns it empty. Rows
    // out of range stay empty.
    if (text.isEmpty() && row > m_files && row < rowCount())
        text = u" "_s;
    return text;
}

QVariant DevelopmentDiffModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return entryText(index.row());
    case kKindRole:
        return int(kind(index.row()));
    default:
        return {};
    }
}

Qt::ItemFlags DevelopmentDiffModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}
