#pragma once

#include <QRect>
#include <QSizeF>
#include <QString>

#include <optional>

// The window size saved when the user last ended a resize. A file of the host's own: the
// library's preferences file has one writer, the library.
class WindowSizeStore
{
public:
    explicit WindowSizeStore(QString filePath);

    // Next to the library's preferences file.
    static QString defaultFilePath();

    // None unless the file holds exactly two finite, positive numbers.
    std::optional<QSizeF> load() const;
    bool save(const QSizeF &size) const;

    // Where a window at current with the given minimum goes for a saved size: as large as
    // saved but no smaller than minimum and no larger than available, keeping its left and
    // top edges where they fit and pushed back inside available where they do not.
    static QRect restoredGeometry(const QSizeF &saved,
                                  const QRect &available,
                                  const QSize &minimum,
                                  const QRect &current);

    const QString &filePath() const { return m_filePath; }

private:
    QString m_filePath;
};
