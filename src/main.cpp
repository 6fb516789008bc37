#include "parlentaapp.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Quendel"));
    QApplication::setApplicationName(QStringLiteral("Parlenta"));
    QApplication::setApplicationVersion(QStringLiteral(PARLENTA_VERSION));

    ParlentaApp parlenta;
    parlenta.show();
    return app.exec();
}
