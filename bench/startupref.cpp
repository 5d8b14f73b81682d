// The reference of startupbench: the least a Qt Widgets program must do to show a task
// store. It opens the store file with QSQLITE, reads every row a store load reads (tasks,
// their fields and alarms, rules, types, attachments) into flat structs with every date
// parsed, and shows one window that paints the number of tasks. On its first paint it
// prints "Reference shown with N tasks" and then waits to be ended.
// Usage: startupref <store file>
#include "FlatStore.h"

#include <QApplication>
#include <QPainter>
#include <QSqlDatabase>
#include <QWidget>

#include <cstdio>

namespace {

class TaskCountWindow : public QWidget
{
public:
    explicit TaskCountWindow(int tasks)
        : tasks(tasks)
    {
        resize(800, 480);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::black);
        painter.setPen(Qt::white);
        painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("%1 tasks").arg(tasks));
        if (!shown) {
            shown = true;
            std::printf("Reference shown with %d tasks\n", tasks);
            std::fflush(stdout);
        }
    }

private:
    const int tasks;
    bool shown = false;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: startupref <store file>\n");
        return 2;
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
    db.setDatabaseName(QString::fromLocal8Bit(argv[1]));
    if (!db.open()) {
        std::fprintf(stderr, "the store cannot be opened\n");
        return 1;
    }
    const FlatStore store = readFlatStore(db);
    TaskCountWindow window(int(store.tasks.size()));
    window.show();
    return QApplication::exec();
}
