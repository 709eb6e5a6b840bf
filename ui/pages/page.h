#pragma once

#include <QString>

// What the usage pages have in common.
namespace pages {

// The two example BODY tags that both usage pages show, alike to the character.
QString colorNameTag();
QString hexCodeTag();

} // namespace pages
