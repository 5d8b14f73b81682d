// Another program on a database file, for the tests of a store replaced beside it: it opens
// the file named by its argument, runs each line of its input as one statement and answers
// "ok" or "error: <text>" for each, and closes the file when its input ends.
#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <cstdio>
#include <iostream>
#include <string>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("child"));
        db.setDatabaseName(QString::fromLocal8Bit(argv[1]));
        if (!db.open())
            return 1;
        std::string line;
        while (std::getline(std::cin, line)) {
            QSqlQuery query(db);
            if (query.exec(QString::fromStdString(line)))
                std::printf("ok\n");
            else
                std::printf("error: %s\n", query.lastError().text().toLocal8Bit().constData());
            std::fflush(stdout);
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("child"));
    return 0;
}
