// What panel loading takes from the start-up thread. Not for the program.
#pragma once

#include <string>

#include "rt/form_builder.h"

namespace rt {

// Reads and parses the panel file on the calling thread.
FormFile readPanelFileNow(const std::string& file);
// The panel file read in the background, when it was started for this file
// (then true, once); false when it must be read now.
bool takePanelFileReadInBackground(const std::string& file, FormFile* result);

} // namespace rt
