/*
 * Keeps a recipe's flags as a bit mask, so one call may change or test several bits together.
 */
#include "BannerAdRecipe.h"

namespace BannerAdFramework {

void BannerAdRecipe::setFlag(int value)
{
    flags |= quint32(value);
}

void BannerAdRecipe::clearFlag(int value)
{
    flags &= ~quint32(value);
}

bool BannerAdRecipe::testFlag(int value) const
{
    return (flags & quint32(value)) != 0;
}

} // namespace BannerAdFramework
