#pragma once

#include <QWidget>

class AppStrings;
class WindowControlButton;

// Minimise, maximise and close for the frameless window, painted in the free space that
// the library's page frame leaves at the left of its title strip.
class WindowControls : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kWidth = 100;
    // The library's title strip: 51 px high, its first 100 px left free for these.
    static constexpr int kHeight = 51;

    // Acts on window, the top-level window it sits in.
    explicit WindowControls(QWidget *window, QWidget *parent);

    void setDark(bool dark);
    void setStrings(const AppStrings &strings);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refreshMaximizeButton();

    QWidget *m_window = nullptr;
    WindowControlButton *m_minimize = nullptr;
    WindowControlButton *m_maximize = nullptr;
    WindowControlButton *m_close = nullptr;
};
