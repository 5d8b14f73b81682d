#ifndef TAVIX_TEXTPICTURE_H
#define TAVIX_TEXTPICTURE_H

#include <QImage>
#include <QRect>
#include <QString>
#include <QVector>

#include <functional>

class QPainter;
class QWidget;

// Texts of a widget drawn once into a transparent picture and kept while what they show
// stays the same: laying out and shaping text costs far more than copying its pixels, and
// the calendar paints the same labels at every change of mode, reload and scroll. The key
// names everything the texts depend on (the texts, the font, the layout); a picture of
// another key or size is drawn anew. The last few pictures are kept, for a widget whose
// texts go back and forth (the header of the week and of the day).
class TextPicture
{
public:
    using Draw = std::function<void(QPainter&)>;

    explicit TextPicture(int kept = 1);

    // The picture of the texts that key names at the widget's size, drawn by draw (into a
    // transparent picture of the widget's resolution) when none kept shows them; it is the
    // one paint() paints.
    const QImage& of(const QWidget* widget, const QString& key, const Draw& draw);

    // Paints the part of the current picture that area covers, at the same place; the
    // transparent rows and margins of the texts are left out.
    void paint(QPainter& painter, const QRect& area) const;

    // How often a picture was drawn anew.
    int drawn() const { return m_drawn; }

private:
    struct Kept {
        QString key;
        QImage picture;
        // The bands of rows that hold ink, each as wide as its ink, in the picture's pixels:
        // the rest is transparent and leaves what lies below as it is.
        QVector<QRect> inked;
    };
    // The current picture last.
    QVector<Kept> m_pictures;
    int m_kept;
    int m_drawn = 0;
};

#endif
