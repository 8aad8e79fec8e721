#pragma once

#include <QList>
#include <QPointer>
#include <QScrollArea>

class QLabel;

// The desktop layout of the short-drama projects list: centred within 1480 and inset by 24,
// a line with the title and, at its other end, the create button, then the status rows, the
// cards and the load-more button centred under them. The whole scrolls in this one area; the
// cards' view keeps its full height.
class TavviDesktopProjects : public QScrollArea
{
    Q_OBJECT

public:
    static constexpr int kMaxWidth = 1480;
    static constexpr int kInset = 24;

    struct Content
    {
        QString title;
        // Rows between the title line and the cards, in order.
        QList<QWidget *> children;
        QWidget *cards = nullptr;
        QWidget *createButton = nullptr;
        QWidget *moreButton = nullptr;
    };

    // Takes ownership of every view in content.
    explicit TavviDesktopProjects(Content content, QWidget *parent = nullptr);

    void setTitle(const QString &title);
    QLabel *titleLabel() const { return m_title; }

private:
    void refreshStyle();

    QLabel *m_title = nullptr;
};
