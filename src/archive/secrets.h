// Passwords out of every text the archive shows: a Database value may have
// brought one into a path or a driver's message.
#pragma once

#include <string>

namespace archive {

// The text with every password in it masked: the part after ':' of a
// login "user:secret@host" and the value of password= or sslpassword=.
// Every message of the archive passes through it.
std::string withoutSecrets(const std::string& text);

} // namespace archive
