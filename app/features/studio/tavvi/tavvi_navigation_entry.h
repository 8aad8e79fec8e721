#pragma once

#include <QAbstractButton>
#include <QString>

// One row of the workspace's navigation column, painted: an entry (icon or episode number,
// label, count), a heading, a divider or the collapse toggle. Collapsed, an entry shows only
// its icon, centred. The label is also the tooltip and the accessible name.
class TavviNavigationEntry : public QAbstractButton
{
    Q_OBJECT

public:
    enum class Kind { entry, heading, divider, toggle };

    // Logical pixels: the row heights and the icon size.
    static constexpr int kEntryHeight = 36;
    static constexpr int kHeadingHeight = 28;
    static constexpr int kDividerHeight = 9;
    static constexpr int kIconSize = 18;

    explicit TavviNavigationEntry(QWidget *parent = nullptr);

    struct Look
    {
        Kind kind = Kind::entry;
        QString label;
        char32_t icon = 0;
        // Drawn in place of the icon (an episode's number); empty for the icon.
        QString badge;
        QString count;
        bool selected = false;
        bool collapsed = false;
    };
    void setLook(const Look &look);
    const Look &look() const { return m_look; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Look m_look;
};
