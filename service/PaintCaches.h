#ifndef TAVIX_PAINTCACHES_H
#define TAVIX_PAINTCACHES_H

// What painting a window leaves in the process after the window is gone: the shared
// pixmaps, and the font engines with their glyphs and their mapped font files. The service
// gives them back once its alarm window is gone; the next window loads them again.
class PaintCaches
{
public:
    static void release();
};

#endif
