#ifndef TAVIX_TILESCROLLAREA_H
#define TAVIX_TILESCROLLAREA_H

#include <QScrollArea>

// The home's tile area: a scroll area whose tiles may begin a little below its top edge,
// leaving a band free for what stands over it there.
class TileScrollArea : public QScrollArea
{
    Q_OBJECT

public:
    explicit TileScrollArea(QWidget* parent = nullptr);

    // The height of the free band above the tiles.
    void setTopBand(int height);
    int topBand() const;
};

#endif
