// The reference of tapbench: the least a Qt Widgets program does for a tap that opens a
// page. Its window of 800 × 480 holds one button; a tap on it shows a second top-level
// window over the first with a few lines of text, and Escape or a tap on its top button
// closes that page again.
// Usage: tapref
#include <QApplication>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Reference"));
    window.setGeometry(0, 0, 800, 480);
    auto* button = new QPushButton(QStringLiteral("Open the page"), &window);
    button->setGeometry(0, 0, 800, 480);

    QWidget page;
    page.setWindowTitle(QStringLiteral("Reference page"));
    page.setGeometry(0, 0, 800, 480);
    page.setAutoFillBackground(true);
    QPalette palette = page.palette();
    palette.setColor(QPalette::Window, Qt::darkBlue);
    palette.setColor(QPalette::WindowText, Qt::white);
    page.setPalette(palette);
    auto* layout = new QVBoxLayout(&page);
    // With no window manager the page never gets the keyboard: a tap on its top closes it.
    auto* back = new QPushButton(QStringLiteral("Back"), &page);
    back->setMinimumHeight(80);
    layout->addWidget(back);
    QObject::connect(back, &QPushButton::clicked, &page, &QWidget::hide);
    for (int line = 1; line <= 6; ++line)
        layout->addWidget(new QLabel(QStringLiteral("Line %1 of the page").arg(line), &page));
    auto* close = new QShortcut(QKeySequence(Qt::Key_Escape), &page);
    QObject::connect(close, &QShortcut::activated, &page, &QWidget::hide);
    QObject::connect(button, &QPushButton::clicked, &page, [&page] {
        page.show();
    });
    window.show();
    return application.exec();
}
