#ifndef TAVIX_TODOPLACEMENT_H
#define TAVIX_TODOPLACEMENT_H

#include "TaskSpan.h"

#include <QVector>

// Side-by-side columns for the task blocks of one day. A task of an hour or less takes a
// full hour of room when overlaps are looked for, though its block is only as tall as the
// task lasts. Each task takes the lowest column that no overlapping earlier task holds,
// and every task of a chain of overlaps divides the width by the chain's highest column,
// so overlapping blocks never share a column and blocks of one chain share one grid.
class TodoPlacement
{
public:
    struct Column {
        int index = 1; // counted from 1
        int count = 1;
        // The chain of overlaps the block belongs to: equal for the blocks of one chain.
        int group = 0;
    };

    static QVector<Column> columns(const QVector<TaskSpan>& spans);
};

#endif
