#include "files/recent_files.h"

#include "frame/frame.h"
#include "frame/ids.h"
#include "rt/panel.h"

std::string recentFiles[kRecentFiles];
int recentCount = 0;

namespace {

std::string keyOf(int index) { return "File" + std::to_string(index + 1); }

int indexOf(const std::string& path)
{
    for (int i = 0; i < recentCount; ++i)
        if (recentFiles[i] == path)
            return i;
    return -1;
}

} // namespace

void noteRecentFile(const std::string& path)
{
    if (path.empty())
        return;
    int from = indexOf(path);
    if (from < 0)
        from = recentCount < kRecentFiles ? recentCount++ : kRecentFiles - 1;
    for (int i = from; i > 0; --i)
        recentFiles[i] = recentFiles[i - 1];
    recentFiles[0] = path;
    updateRecentMenu();
}

void removeRecentFile(const std::string& path)
{
    const int at = indexOf(path);
    if (at < 0)
        return;
    for (int i = at; i + 1 < recentCount; ++i)
        recentFiles[i] = recentFiles[i + 1];
    recentFiles[--recentCount].clear();
    updateRecentMenu();
}

void updateRecentMenu()
{
    const int bar = rt::GetPanelMenuBar(hMainPanel);
    for (int i = 0; i < kRecentFiles; ++i) {
        const int item = MENU_RECENT_1 + i;
        if (i < recentCount) {
            // The number is the item's key: Alt+F then 1 opens the newest.
            rt::SetMenuItemText(bar, item, std::to_string(i + 1) + "  " + recentFiles[i]);
            rt::SetMenuVisible(bar, item, true);
            rt::SetMenuDimmed(bar, item, false);
        } else {
            rt::SetMenuItemText(bar, item, "(none)");
            rt::SetMenuVisible(bar, item, i == 0);
            rt::SetMenuDimmed(bar, item, true);
        }
    }
}

int syncRecentFiles(rt::IniText ini, signed char mode)
{
    if (mode == 0) {
        for (auto& f : recentFiles)
            f.clear();
        recentCount = 0;
        // Keys are read in order; a gap or an empty value ends the list.
        for (int i = 0; i < kRecentFiles; ++i) {
            const char* value = nullptr;
            if (rt::Ini_GetPointerToRawString(ini, kRecentSection, keyOf(i), &value) <= 0 || !*value)
                break;
            if (indexOf(value) < 0)
                recentFiles[recentCount++] = value;
        }
        updateRecentMenu();
        return 0;
    }
    int changed = 0;
    for (int i = 0; i < kRecentFiles; ++i) {
        const char* value = nullptr;
        const bool stored = rt::Ini_GetPointerToRawString(ini, kRecentSection, keyOf(i), &value) > 0;
        if (i < recentCount) {
            if (!stored || recentFiles[i] != value) {
                rt::Ini_PutRawString(ini, kRecentSection, keyOf(i), recentFiles[i]);
                changed = 1;
            }
        } else if (stored) {
            rt::Ini_RemoveItem(ini, kRecentSection, keyOf(i));
            changed = 1;
        }
    }
    return changed;
}
