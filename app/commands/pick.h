#pragma once

#include <memory>

namespace commands {

class Command;

// tintorama pick [--average N] [--format hex|rgb|hsl|oklch] [--json]
std::unique_ptr<Command> makePick();

} // namespace commands
