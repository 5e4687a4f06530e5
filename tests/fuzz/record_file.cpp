#include <cstdio>
#include <cstdlib>
#include <string>

#include "files/record_format.h"
#include "fuzz_targets.h"
#include "records/intake.h"
#include "records/store.h"

namespace {

// Reads a text as a record file into set 0; a file that is refused leaves
// the set as it was.
void readText(const std::string& text)
{
    // An anonymous temporary file: fmemopen refuses an empty buffer, and a
    // real file is what the program reads.
    std::FILE* f = std::tmpfile();
    fuzzCheck(f != nullptr, "temporary file");
    std::fwrite(text.data(), 1, text.size(), f);
    std::rewind(f);
    const int before = loggedLength[0];
    const RecordFileRead read = readRecordSet(f, 0);
    std::fclose(f);
    fuzzCheck(read.refusal.empty() ? loggedLength[0] == read.rows && read.rows > 0 : loggedLength[0] == before,
              "a refused file leaves the set as it was, a read one holds its rows");
}

// Writes set 0 as a record file and returns its bytes.
std::string writeText()
{
    char* buffer = nullptr;
    std::size_t length = 0;
    std::FILE* f = open_memstream(&buffer, &length);
    fuzzCheck(f != nullptr, "memory stream");
    fuzzCheck(writeRecordSet(f), "record file written");
    std::fclose(f);
    std::string text(buffer, length);
    std::free(buffer);
    return text;
}

} // namespace

int fuzzRecordFile(const std::uint8_t* data, std::size_t size)
{
    static const bool allocated = allocRecordStore() == 0;
    fuzzCheck(allocated, "record store allocated");
    emptyRecordSet(0); // each input on its own
    readText(std::string(reinterpret_cast<const char*>(data), size));
    const std::string first = writeText();
    readText(first);
    const std::string second = writeText();
    if (first != second)
        std::fprintf(stderr, "first save:\n%s\nsecond save:\n%s\n", first.c_str(), second.c_str());
    fuzzCheck(first == second, "save, load, save gives the same bytes");
    return 0;
}
