#pragma once

#include "features/dev_agent/engine/development_attachment_kind.h"

#include <QIcon>
#include <QList>
#include <QString>
#include <QWidget>

class QPushButton;
class QScrollArea;

// The composer's attachment menu: one row per kind of pick, shown as a popover under the
// button that opened it. Up and Down move between the rows (wrapping), Enter takes the focused
// one, Escape reaches the navigator, which closes the popover.
class DevelopmentAttachMenu : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kWidth = 184;
    static constexpr int kMaxHeight = 320;
    static constexpr int kItemHeight = 48;
    static constexpr int kIconSize = 20;

    struct Entry
    {
        DevelopmentAttachmentKind kind = DevelopmentAttachmentKind::file;
        QString label;
        QIcon icon;
    };

    explicit DevelopmentAttachMenu(const QList<Entry> &entries, QWidget *parent = nullptr);

    QList<QPushButton *> rows() const { return m_rows; }
    // The panel's outer size for a window of windowSize: min(184, width) wide, at most
    // min(0.55 x height, 320) tall.
    static QSize outerLimits(const QSize &windowSize);

Q_SIGNALS:
    // After the popover closed.
    void chosen(DevelopmentAttachmentKind kind);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void choose(DevelopmentAttachmentKind kind);
    void moveFocus(int step);

    QScrollArea *m_scroll = nullptr;
    QList<QPushButton *> m_rows;
};
