// The reference of idlebench: a minimal Qt application on the same platform as the
// service, which only runs its event loop until it is told to end.
#include <QApplication>

#include <csignal>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    std::signal(SIGTERM, [](int) { std::_Exit(0); });
    return QApplication::exec();
}
