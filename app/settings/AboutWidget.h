#ifndef TAVIX_ABOUTWIDGET_H
#define TAVIX_ABOUTWIDGET_H

#include <QString>
#include <QWidget>

// The about page: the start-up picture with the program's name and version over it.
// A press anywhere closes it; the home window keeps it and shows it again.
class AboutWidget : public QWidget
{
    Q_OBJECT

public:
    explicit AboutWidget(QWidget* parent = nullptr);
    ~AboutWidget() override;

    QString text() const { return m_text; }
    // Where the name and version are written.
    QRect textRect() const;

signals:
    // Just before a press closes the page.
    void hiding();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
};

#endif
