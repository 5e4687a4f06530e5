#include "link/parser.h"

// Not built yet: the issue that owns this unit fills it in.
void eiPaser() {  }
char* nextToken(unsigned char) { return nullptr; }
char isCommand() { return 0; }
int lookupCommand(const char*, const char*) { return 0; }
void isString(char*) {  }
int isNumber() { return 0; }
char isCharacter() { return 0; }
int isHexNumber() { return 0; }
int hex2Dec(char) { return 0; }
int delimits(char) { return 0; }
