// Tessaro, which turns the viewer's export print jobs into PDF, TIFF or JPEG files.
#include <QApplication>

#include "pdfexport/frmTessaro.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tessaro"));
    QApplication::setQuitOnLastWindowClosed(false);
    tessaro::frmTessaro form;
    if (!form.Form_Load()) return 0;
    QObject::connect(&form, &tessaro::frmTessaro::finished, &app, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    return QApplication::exec();
}
