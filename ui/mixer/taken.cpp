/*
 * Holds the one shared hub, built on first use.
 */
#include "ui/mixer/taken.h"

ColorsTaken &ColorsTaken::instance()
{
    static ColorsTaken hub;
    return hub;
}
