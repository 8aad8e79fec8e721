#pragma once

#include <QWidget>

class AppStrings;
class QLabel;
class QPushButton;

// The small notice over the main window while the browser has the sign-in: a scrim over
// the window and a panel with a Cancel button. Inside the window, never a top-level one.
class BrowserWaitDialog : public QWidget
{
    Q_OBJECT

public:
    // Covers parent and follows its size.
    BrowserWaitDialog(const AppStrings &strings, QWidget *parent);

Q_SIGNALS:
    void cancelled();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *m_panel = nullptr;
};
