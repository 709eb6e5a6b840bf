/*
 * Holds both tags as raw string literals, so their quotes and double spaces stay exactly as
 * written.
 */
#include "ui/pages/page.h"

namespace pages {

QString colorNameTag()
{
    return QStringLiteral(R"(<BODY BGCOLOR="red" TEXT="orange"  LINK="yellow" ALINK="green"  VLINK="blue">)");
}

QString hexCodeTag()
{
    return QStringLiteral(
        R"(<BODY BGCOLOR="#FF0000" TEXT="#FFAA00"  LINK="#FFFF00" ALINK="#00FF00"  VLINK="#0000FF">)");
}

} // namespace pages
