#pragma once

#include <QAbstractItemDelegate>
#include <QColor>
#include <QFont>

#include <functional>

// Paints a diff entry as one unwrapped line of text in its kind's face. Every entry has the
// same size, so the list lays out without asking each one.
class DevelopmentDiffDelegate : public QAbstractItemDelegate
{
    Q_OBJECT

public:
    struct Look
    {
        QFont file;
        QFont heading;
        QFont line;
        QColor text;
        QColor selectedText;
        QColor selection;
    };

    explicit DevelopmentDiffDelegate(QObject *parent = nullptr);

    void setLook(Look look);
    const Look &look() const { return m_look; }
    // The tallest of the faces with its padding.
    int rowHeight() const { return m_rowHeight; }
    // As wide as the widest entry known so far.
    void setContentWidth(int width) { m_contentWidth = width; }
    int contentWidth() const { return m_contentWidth; }
    // Width an entry of that kind needs, padding included.
    int entryWidth(int kind, const QString &text) const;
    // Called from paint when an entry turned out wider than the content width.
    void setOnWider(std::function<void(int width)> onWider) { m_onWider = std::move(onWider); }

    void paint(QPainter *painter,
               const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    const QFont &fontOf(int kind) const;

    Look m_look;
    int m_rowHeight = 0;
    int m_contentWidth = 0;
    std::function<void(int)> m_onWider;
};
