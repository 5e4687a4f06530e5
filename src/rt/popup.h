// Blocking boxes: message, Yes/No and file selection. All of them go through
// one seam so that tests can answer them with a scripted responder.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace rt {

struct Prompt {
    enum Kind { Message, Confirm, FileSave, FileOpen, FilesOpen } kind = Message;
    std::string title;
    std::string text;        // message text; for file boxes the file type entry
    std::string directory;   // file boxes: folder to start in
    std::string defaultName; // file boxes: proposed name or pattern
};

// A responder answers a prompt: for Confirm 1 = Yes, 0 = No; for file boxes
// 1 = chosen (path in *path; for FilesOpen one path a line), 0 = cancelled.
// Message boxes ignore the answer.
using Responder = std::function<int(const Prompt&, std::string* path)>;

// Replaces the real dialogs; an empty function restores them.
void setResponder(Responder responder);

int MessagePopup(const std::string& title, const std::string& text);
int ConfirmPopup(const std::string& title, const std::string& text); // 1 Yes, 0 No
// Returns 1 and the chosen path, or 0 when cancelled.
int FileSelectPopup(Prompt::Kind kind, const std::string& directory, const std::string& defaultName,
                    const std::string& fileType, const std::string& title, std::string* path);

// The open box for several files at once. Returns 1 and the chosen paths
// (at least one), or 0 when cancelled.
int FilesSelectPopup(const std::string& directory, const std::string& fileType, const std::string& title,
                     std::vector<std::string>* paths);

} // namespace rt
