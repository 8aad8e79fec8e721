#pragma once

#include <QList>
#include <QWidget>

class DesktopDivider;
class QScrollArea;

// A column of section tabs beside the selected section: the column takes 32 % of the width,
// clamped to 100-168 px; with no tabs the layout is the body alone.
class DesktopSectionLayout : public QWidget
{
    Q_OBJECT

public:
    static constexpr double kTabColumnFraction = 0.32;
    static constexpr int kMinTabColumnWidth = 100;
    static constexpr int kMaxTabColumnWidth = 168;

    // Takes ownership of the tabs and the body; tabColumnName names the column.
    DesktopSectionLayout(const QString &tabColumnName,
                         const QList<QWidget *> &tabs,
                         QWidget *body,
                         QWidget *parent = nullptr);

    static int tabColumnWidth(int availableWidth);

    QWidget *tabColumn() const;
    QWidget *body() const { return m_body; }
    bool hasDivider() const { return m_divider != nullptr; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QScrollArea *m_column = nullptr;
    DesktopDivider *m_divider = nullptr;
    QWidget *m_body = nullptr;
};
