#include "archive/secrets.h"

namespace archive {

std::string withoutSecrets(const std::string& text)
{
    std::string out = text;
    // A login "user:secret@host": what follows the first ':' of the word before an '@'.
    for (std::size_t at = out.find('@'); at != std::string::npos; at = out.find('@', at + 1)) {
        const auto wordStart = out.find_last_of(" /\t'\"(", at);
        const std::size_t from = wordStart == std::string::npos ? 0 : wordStart + 1;
        const auto colon = out.find(':', from);
        if (colon == std::string::npos || colon > at || colon + 1 == at)
            continue;
        out.replace(colon + 1, at - colon - 1, "***");
        at = colon + 4;
    }
    // A keyword "password=secret" (sslpassword too), quoted or not.
    for (std::size_t key = out.find("password"); key != std::string::npos; key = out.find("password", key + 1)) {
        std::size_t v = key + 8;
        while (v < out.size() && out[v] == ' ')
            ++v;
        if (v >= out.size() || out[v] != '=')
            continue;
        ++v;
        while (v < out.size() && out[v] == ' ')
            ++v;
        std::size_t end = out.find_first_of(" &;)", v);
        if (v < out.size() && out[v] == '\'') {
            end = out.find('\'', v + 1);
            end = end == std::string::npos ? out.size() : end + 1;
        }
        out.replace(v, (end == std::string::npos ? out.size() : end) - v, "***");
        key = v;
    }
    return out;
}

} // namespace archive
