
#include "link/answer_fields.h"
#include "fuzz_targets.h"

// Each input is one or more lines, cut as the port's line read cuts them: at
// a carriage return or after 1024 bytes. Every line is walked field by field
// with each reader in turn, as the parser would for the answers it knows.
int fuzzAnswerFields(const std::uint8_t* data, std::size_t size)
{
    std::size_t at = 0;
    while (at < size) {
        at = takeWireLine(data, size, at);

        isCommand();
        nextToken(1);
        for (int field = 0; field < 16 && mLast && *mLast; ++field) {
            switch (field % 4) {
            case 0: wireReadingTenths(isNumber()); break;
            case 1: isHexNumber(); break;
            case 2: isCharacter(); break;
            default: nextToken(0); break;
            }
            fuzzCheck(mLast >= rxBuf && mLast <= rxBuf + rxLen, "field cursor stays inside its line");
        }
    }
    return 0;
}
