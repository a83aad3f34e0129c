// The floor of the start-up benchmark: a Qt Widgets window with one label and nothing else, no
// timer, built with the program's compiler flags against the same Qt. What it costs to start and
// to sit idle is what any window of this Qt costs here.
//
//     bench_bare_window [QT OPTIONS]
//     bench_bare_window --qt-version     prints the version of the Qt it runs with
#include <QApplication>
#include <QLabel>

#include <cstdio>
#include <cstring>

int main(int argc, char **argv)
{
    if (argc == 2 && std::strcmp(argv[1], "--qt-version") == 0)
        return std::printf("%s\n", qVersion()) > 0 ? 0 : 1;
    QApplication app(argc, argv);
    QLabel label(QStringLiteral("00:00:00"));
    label.setWindowTitle(QStringLiteral("Bare window"));
    label.show();
    return QApplication::exec();
}
