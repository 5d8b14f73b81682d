#ifndef TAVIX_TAVIXRESOURCES_H
#define TAVIX_TAVIXRESOURCES_H

namespace Tavix {

// Registers the compiled-in theme images (":/Theme/...") and sounds (":/Sounds/...").
// Resources in a static library are only linked when something calls this; the theme
// engine does so on first use, and programs that read the resources directly call it
// once at start. Calling it again does nothing.
void initResources();

} // namespace Tavix

#endif
