// The parser of the logger's answers: the prompt, identity, parameters and
// record lines.
#pragma once

extern char* mLast;
extern char* mPre;
extern char* pToken;
extern char eCmd;
extern char eIdDatalogger[11];
extern char eDeviceName[11];
extern int eLengthDatalogger;
extern int eSampleRateDatalogger;
extern char eUnitDatalogger;
extern int eStartTime;

void eiPaser();
char* nextToken(unsigned char restart);
char isCommand();
int lookupCommand(const char* field, const char* keyword);
void isString(char* destination);
int isNumber();
char isCharacter();
int isHexNumber();
int hex2Dec(char c);
int delimits(char c);
