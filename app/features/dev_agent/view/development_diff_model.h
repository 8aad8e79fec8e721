#pragma once

#include <QAbstractListModel>
#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>

class DevelopmentReview;

// The entries of a proposal: one per changed file with its counts, the heading, then the
// patch's lines. One pass over the patch counts its lines and keeps where every 64th one
// starts; a line is found from the nearest of those and decoded only when it is asked for.
// A line feed never occurs inside a UTF-8 sequence, so the lines are those of the decoded
// text.
class DevelopmentDiffModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum class Kind { file, heading, line };
    static constexpr int kKindRole = Qt::UserRole + 1;

    explicit DevelopmentDiffModel(QObject *parent = nullptr);

    void setReview(std::shared_ptr<DevelopmentReview> review);
    const std::shared_ptr<DevelopmentReview> &review() const { return m_review; }
    // The words of the file entries and the heading, in the view's language.
    void setLabels(const QString &binaryFile, const QString &heading);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    int fileCount() const { return m_files; }
    Kind kind(int row) const;
    // The entry as shown: an empty line is one space, so it keeps its height.
    QString entryText(int row) const;
    // The entry as it is in the patch, for copying.
    QString sourceText(int row) const;
    // The line with the most bytes and the file entry with the most characters, or -1 when
    // there are none.
    int longestLine() const { return m_longestLine; }
    int longestFile() const { return m_longestFile; }

private:
    QByteArrayView lineBytes(qsizetype line) const;

    std::shared_ptr<DevelopmentReview> m_review;
    QByteArray m_patch;
    qsizetype m_lines = 0;
    // Where lines 0, 64, 128, ... start in m_patch.
    QList<qsizetype> m_checkpoints;
    // The line found last, so reading on in order scans only the lines between.
    mutable qsizetype m_foundLine = -1;
    mutable qsizetype m_foundStart = 0;
    int m_files = 0;
    int m_longestLine = -1;
    int m_longestFile = -1;
    QString m_binaryFile;
    QString m_heading;
};
