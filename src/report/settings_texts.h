// The report's settings as the texts the settings file's [Report] keys and
// the report window's fields hold: one table of keys, read and written the
// same way wherever they are edited.
#pragma once

#include <string>
#include <vector>

#include "report/settings.h"

namespace report {

struct SettingText {
    const char* key;   // the key in [Report]
    const char* label; // the field's name in the report window
    std::string text;  // the value's normal text form
};

// Every key with its value's text, in the order the settings file keeps them.
std::vector<SettingText> settingsTexts(const ReportSettings& settings);

// Sets the setting of `key` (found without regard to case) from its text;
// empty when taken, else what is wrong ("occupied hours: ...").
std::string applySettingText(ReportSettings& settings, const std::string& key, const std::string& text);

} // namespace report
