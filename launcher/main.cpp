// Kovari, the installation launcher: started from the medium's base folder, it stays open until
// the user closes it (or another program asks its window to close, as for every titled window).
#include <QApplication>

#include "common/platform/WindowTitles.h"
#include "launcher/frmKovari.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kovari"));
    frmKovari form;
    platform::TitledWindow titled(form.windowTitle());
    QObject::connect(&titled, &platform::TitledWindow::closeRequested, &form, &QWidget::close);
    form.show();
    return app.exec();
}
