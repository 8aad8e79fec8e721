#include "main_window.h"

#include "main.h"

MainWindow::MainWindow(QWidget *parent) : QMainWindow(parent)
{
    BinaryMessenger::link(m_hostMessenger, m_appMessenger);
    setMinimumSize(800, 600);
    resize(1200, 800);
    QWidget *root = appMain(m_appMessenger, this);
    setCentralWidget(root);
    setWindowTitle(root->windowTitle());
}

MainWindow::~MainWindow()
{
    // Child widgets would otherwise outlive the messengers they were handed.
    delete takeCentralWidget();
}
