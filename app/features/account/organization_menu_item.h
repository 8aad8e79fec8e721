#pragma once

#include <QAbstractButton>

// One organisation of the switch menu: the organisation icon, its name over the subtitle,
// and a check mark after the current one. At least 48 high.
class OrganizationMenuItem : public QAbstractButton
{
    Q_OBJECT

public:
    static constexpr int kMinimumHeight = 48;

    OrganizationMenuItem(const QString &title,
                         const QString &subtitle,
                         bool current,
                         QWidget *parent = nullptr);

    const QString &subtitle() const { return m_subtitle; }
    bool isCurrent() const { return m_current; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QString m_subtitle;
    bool m_current = false;
    bool m_hovered = false;
};
