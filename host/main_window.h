#pragma once

#include "core/binary_messenger.h"

#include <QMainWindow>

// The one window of the program. It owns both ends of the messenger: the library's end
// goes to appMain, the host answers its channels on the other.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    // Throws what appMain throws (an invalid built-in configuration).
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

private:
    BinaryMessenger m_hostMessenger;
    BinaryMessenger m_appMessenger;
};
