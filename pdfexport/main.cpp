// Tessaro, which turns the viewer's print jobs into PDF files.
#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tessaro"));
    return 0;
}
