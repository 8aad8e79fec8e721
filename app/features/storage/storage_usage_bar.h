#pragma once

#include <QWidget>

// The thin bar of the usage card: value from 0 to 1, in the error colour over the limit.
class StorageUsageBar : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kHeight = 6;

    explicit StorageUsageBar(QWidget *parent = nullptr);

    void setValue(double value, bool overLimit);
    double value() const { return m_value; }
    bool overLimit() const { return m_overLimit; }

    QSize sizeHint() const override { return {120, kHeight}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_value = 0;
    bool m_overLimit = false;
};
