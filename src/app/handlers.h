// The table of the program's handlers, by the names the panel file uses.
#pragma once

#include <span>

#include "rt/events.h"

std::span<const rt::Handler> programHandlers();
