// The record text file: save set 0, load a file into set 0 or set 1.
#pragma once

#include <cstdio>

void SaveFileCallBack(int menuBar, int menuItem, void* callbackData, int panel);
void LoadFileCallBack(int menuBar, int menuItem, void* callbackData, int panel);
void load_file(signed char set);
int BuildFileValStr(std::FILE* file, double value, signed char oneDecimal);
double GetFileVal(const char* word);
