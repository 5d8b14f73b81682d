#ifndef TAVIX_MENUPREVIEWLABEL_H
#define TAVIX_MENUPREVIEWLABEL_H

#include <QColor>
#include <QLabel>
#include <QPixmap>

// One text line of a home tile: an optional bullet icon at the left and the text after it
// in the tile's colour. A narrow line (below MinimumFullWidth) shows only the start of
// its text.
class MenuPreviewLabel : public QLabel
{
    Q_OBJECT

public:
    // Longest text kept whole by setText(); longer texts are cut and get "...".
    static constexpr int MaxTextLength = 22;
    // Narrower lines show only the first ShortTextLength characters and "...".
    static constexpr int MinimumFullWidth = 250;

    explicit MenuPreviewLabel(QWidget* parent = nullptr);

    QColor color;
    QPixmap icon;
    bool iconVisible = false;

    // The text as this line draws it at its current width.
    QString paintedText() const;
    // The largest size, from the tile's text size down to the smallest readable one, at
    // which the painted text fits the line whole; the smallest when none does.
    int fittingPointSize() const;
    // Draws the text at that size (never above the tile's text size), whatever font a
    // style sheet or a parent gives the line later.
    void setPointSize(int pointSize);
    int pointSize() const;

public slots:
    void setText(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The line's font at the size it is drawn at.
    QFont drawnFont() const;

    int m_pointSize;
};

#endif
