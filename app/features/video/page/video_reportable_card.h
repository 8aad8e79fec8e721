#pragma once

#include <QWidget>

#include <functional>

class QHBoxLayout;
class QLabel;
class QVBoxLayout;

// A card of the video page that a report hides whole: while hidden its content goes, it takes
// no room and paints nothing. The card decides when it is hidden and follows the nearest
// content-report scope to ask again.
class VideoReportableCard : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kPadding = 16;

    explicit VideoReportableCard(QWidget *parent = nullptr);

    bool isHiddenAsReported() const { return m_hidden; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    // What the card shows; the content column has padding on every side.
    QWidget *content() const { return m_content; }
    QVBoxLayout *contentColumn() const { return m_column; }
    void setHiddenAsReported(bool hidden);
    // The header row, added to the content column: an icon and the title in semi-bold, which
    // takes the free width; callers add their controls after it.
    QHBoxLayout *addHeader(QLabel *&icon, QLabel *&title);
    // Calls refresh whenever the nearest scope's hidden list changes; again after every move.
    void followReports(std::function<void()> refresh);

private:
    bool m_hidden = false;
    QWidget *m_content = nullptr;
    QVBoxLayout *m_column = nullptr;
    QMetaObject::Connection m_reportsConnection;
};
