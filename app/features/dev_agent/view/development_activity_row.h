#pragma once

#include <QWidget>

struct DevelopmentActivity;
class DevelopmentDisclosureButton;
class QLabel;

// One row of a run's activity list: its icon and line, and when it has details, a tile that
// opens to show them as selectable text under the line.
class DevelopmentActivityRow : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kMinimumTileHeight = 40;

    DevelopmentActivityRow(const DevelopmentActivity &activity, bool expanded, QWidget *parent);

    qint64 order() const { return m_order; }
    bool isExpandable() const;
    bool isExpanded() const { return m_expanded; }
    DevelopmentDisclosureButton *header() const { return m_header; }
    QLabel *detail() const { return m_detail; }

Q_SIGNALS:
    void expandedChanged(qint64 order, bool expanded);

private:
    qint64 m_order = 0;
    bool m_expanded = false;
    DevelopmentDisclosureButton *m_header = nullptr;
    QLabel *m_detail = nullptr;
};
