// Serves commands on the name given as its argument after lowering its own limit of open
// files to a few above what it holds, so that a crowd of clients runs it out of file
// descriptors. Prints "ready" once listening, "shown running=<0|1>" for every
// "SHOW_MAIN_WINDOW", and ends on "SHUTDOWN". Its log goes to stderr.
#include "LocalService.h"

#include <QCoreApplication>

#include <cstdio>
#include <dirent.h>
#include <sys/resource.h>

// How many files the process holds open.
static rlim_t openFiles()
{
    rlim_t count = 0;
    if (DIR* folder = ::opendir("/proc/self/fd")) {
        while (const dirent* entry = ::readdir(folder))
            count += entry->d_name[0] != '.' ? 1 : 0;
        ::closedir(folder);
    }
    return count;
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    LocalService service;
    QObject::connect(&service, &LocalService::showMainWindowCommand, [&service] {
        std::printf("shown running=%d\n", service.isRunning() ? 1 : 0);
        std::fflush(stdout);
    });
    QObject::connect(&service, &LocalService::shutdownCommand, &app, &QCoreApplication::quit);
    if (!service.start(QString::fromLocal8Bit(argv[1])))
        return 3;

    const int spare = 12;
    rlimit limit{};
    ::getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = openFiles() + spare;
    if (::setrlimit(RLIMIT_NOFILE, &limit) != 0)
        return 4;
    std::printf("ready\n");
    std::fflush(stdout);
    return app.exec();
}
