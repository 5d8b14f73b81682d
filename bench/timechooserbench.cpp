// The cost of a time chooser on screen: one chooser in its 800 x 253 parent built, shown
// and grabbed (then three in a row, as the program makes them), against a plain widget
// holding as many plain push buttons with the same texts in five rows, the two taken in turn
// in the same run. Median of 9 runs. Usage: QT_QPA_PLATFORM=offscreen timechooserbench [runs]
#include "BenchSupport.h"
#include "Startup.h"
#include "TavixButton.h"
#include "TimeChooser.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The texts of the chooser's buttons, row by row.
QList<QStringList> chooserTexts()
{
    QWidget parent;
    parent.resize(800, 253);
    auto* chooser = new TimeChooser(&parent);
    QList<QStringList> rows;
    rows.append(QStringList());
    for (const char* name : {"todayButton", "tomorrowButton", "thisWeekButton", "nextWeekButton"})
        rows.first() << chooser->findChild<QPushButton*>(QLatin1String(name))->text();
    for (const char* contents : {"monthContents", "weekContents", "dayContents", "hourContents", "minContents"}) {
        QStringList texts;
        for (const TavixButton* button : chooser->findChild<QWidget*>(QLatin1String(contents))
                                             ->findChildren<TavixButton*>(QString(), Qt::FindDirectChildrenOnly))
            texts << button->text();
        rows.append(texts);
    }
    // The quick buttons share the first row.
    rows[1] = rows[0] + rows[1];
    rows.removeFirst();
    return rows;
}

[[gnu::noinline]] void chooserScreens(int count)
{
    for (int i = 0; i < count; ++i) {
        QWidget parent;
        parent.resize(800, 253);
        new TimeChooser(&parent);
        parent.show();
        parent.grab();
    }
}

[[gnu::noinline]] void plainScreens(int count, const QList<QStringList>& rows)
{
    for (int i = 0; i < count; ++i) {
        QWidget parent;
        parent.resize(800, 253);
        auto* layout = new QVBoxLayout(&parent);
        for (const QStringList& texts : rows) {
            auto* row = new QHBoxLayout;
            for (const QString& text : texts)
                row->addWidget(new QPushButton(text, &parent));
            layout->addLayout(row);
        }
        parent.show();
        parent.grab();
    }
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 9;
    Startup::prepareApplication();
    const QList<QStringList> rows = chooserTexts();
    int buttons = 0;
    for (const QStringList& texts : rows)
        buttons += texts.size();

    for (int count : {1, 3}) {
        const QByteArray fields =
            QStringLiteral("case=choosers%1 buttons=%2").arg(count).arg(buttons * count).toLatin1();
        benchAgainstReference(runs, fields, {"chooser", [count] { chooserScreens(count); }},
                              {"plain", [count, &rows] { plainScreens(count, rows); }});
    }
    return 0;
}
