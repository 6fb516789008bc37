#include "mainwindow.h"

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("Parlenta"));
    setMinimumSize(820, 560);
    resize(1100, 720);
}
