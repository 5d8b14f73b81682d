#ifndef TAVIX_TEST_SCREENSHOTS_H
#define TAVIX_TEST_SCREENSHOTS_H

#include <QString>

// Where GUI tests save what a screen shows, for a person to look at: "screenshots" in the
// build folder (TAVIX_BUILD_DIR), made on first use.
class Screenshots
{
public:
    static QString path(const QString& fileName);
};

#endif
