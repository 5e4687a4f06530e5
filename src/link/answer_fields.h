// The fields of one answer line of the logger, read one after the other: the
// line as it came off the port, the cursor that walks it, and the readers of a
// field as a keyword, a text, a decimal number (an error token E<code>
// included), a character or a hexadecimal number. Nothing here knows the
// panels, the record store or the exchange.
#pragma once

// The line being read, cut at its carriage return, and its length. The
// receive handler fills it; the readers cut it into fields in place.
extern char rxBuf[1025];
extern int rxLen;

extern char* mLast;  // where the next field starts
extern char* mPre;   // start of the field read last
extern char* pToken; // the field read last, or null for an empty one

// The next field of rxBuf (from its start when restart is set): up to 10
// characters before a blank, tab, line end or the end of the text; null for
// an empty field between two delimiters.
char* nextToken(unsigned char restart);
// The answer keyword at the start of the line ('>', 'i', 'm' or 'd'), 0 for
// any other line.
char isCommand();
int lookupCommand(const char* field, const char* keyword);
void isString(char* destination);
// The decimal value of the next field; an error token E<code> reads as
// code * 10 + 100000, which the reading's scale of tenths turns into
// 10000 + code.
int isNumber();
char isCharacter();
// At most four hexadecimal digits of the next field.
int isHexNumber();
int hex2Dec(char c);
int delimits(char c);

// The reading that a decoded field stands for: tenths for temperature and
// humidity; CO2 comes in whole ppm, or as an error token in tenths. The small
// offset keeps a value that the logger sent as a whole number from
// rounding down when it is shown.
double wireReadingTenths(int field);
double wireReadingCO2(int field);

// Every byte of the line in rxBuf printable and no field wider than the
// field reader takes (it would cut the field and lose a character without a
// word). Asked before the fields are cut, which writes into the line.
bool rxLinePrintable();
// The three readings of a record line, after its keyword, read strictly:
// each field a decimal number within 32
// bits or E and an error code of one or two digits, nothing after the third
// field, and each reading within what the sensors can report. The fields are
// stored as isNumber stores them. False for a damaged line: nothing of it is
// a measurement.
bool readRecordFields(int fields[3]);

// Puts every global above back to its start-up value.
void resetAnswerFields();
