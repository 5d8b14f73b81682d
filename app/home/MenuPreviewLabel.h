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
    // What the line draws, cut where even the smallest size is too wide, in the font it
    // draws it in.
    QString drawnText() const;
    QFont paintedFont() const;
    // The largest size, from the tile's text size down to the smallest readable one, at
    // which the painted text fits the line whole; the smallest when none does.
    int fittingPointSize() const;
    // Draws the text at that size (never above the tile's text size), whatever font a
    // style sheet or a parent gives the line later.
    void setPointSize(int pointSize);
    int pointSize() const;

    // A count line: a caption and a number. The number is shown whole at every width and
    // size (a store holds up to 999,999 tasks); the caption gives way first, cut short with
    // "…" where the line cannot hold both. text() is the caption followed by the number.
    void setCount(const QString& caption, int count);
    bool isCount() const;

public slots:
    void setText(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The line's font at the size it is drawn at.
    QFont drawnFont() const;

    // The painted text fitted to a room in a font: a count keeps its digits whole.
    QString fitted(const QString& shown, const QFontMetrics& metrics, int room) const;

    int m_pointSize;
    QString m_caption;
    QString m_number; // empty but for a count line
};

#endif
