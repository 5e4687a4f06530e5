// Blocking boxes: message, Yes/No and file selection. All of them go through
// one seam so that tests can answer them with a scripted responder.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace rt {

struct Prompt {
    enum Kind { Message, Confirm, FileSave, FileOpen, FilesOpen, Choice } kind = Message;
    std::string title;
    std::string text;        // message text; for file boxes the file type entry
    std::string directory;   // file boxes: folder to start in
    std::string defaultName; // file boxes: proposed name or pattern
    std::string detail;      // the cause or the details, below the text
    // Choice: the buttons from left to right, and the number (from 1) of the
    // one that Escape and the close box give.
    std::vector<std::string> buttons;
    int escapeButton = 0;
};

// A responder answers a prompt: for Confirm 1 = Yes, 0 = No; for Choice the
// number of the button (from 1; 0 is taken as the escape button); for file
// boxes 1 = chosen (path in *path; for FilesOpen one path a line),
// 0 = cancelled. Message boxes ignore the answer.
using Responder = std::function<int(const Prompt&, std::string* path)>;

// Replaces the real dialogs; an empty function restores them.
void setResponder(Responder responder);

// `detail` is the informative text under the message (the cause of a
// failure), none when empty.
int MessagePopup(const std::string& title, const std::string& text, const std::string& detail = {});
// A box with the buttons given, left to right; returns the number (from 1)
// of the one pressed. Escape and the close box press `escapeButton`.
int GenericMessagePopup(const std::string& title, const std::string& text, const std::vector<std::string>& buttons,
                        int escapeButton, const std::string& detail = {});
// A message that tells where a file went, with a button that opens its
// folder where the desktop has a file manager for it.
int FileWrittenPopup(const std::string& title, const std::string& text, const std::string& path);
int ConfirmPopup(const std::string& title, const std::string& text); // 1 Yes, 0 No
// Returns 1 and the chosen path, or 0 when cancelled.
int FileSelectPopup(Prompt::Kind kind, const std::string& directory, const std::string& defaultName,
                    const std::string& fileType, const std::string& title, std::string* path);

// The open box for several files at once. Returns 1 and the chosen paths
// (at least one), or 0 when cancelled.
int FilesSelectPopup(const std::string& directory, const std::string& fileType, const std::string& title,
                     std::vector<std::string>* paths);

} // namespace rt
