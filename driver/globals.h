// The driver's globals that the engine and the viewer read.
#pragma once

#include <cstdint>
#include <string>

#include "driver/records.h"

extern std::string File1Name;  // at most 255 characters
extern std::string File2Name;
extern TRecordList File1Lines;
extern TRecordList File2Lines;
extern int32_t HalfCols;  // ConsoleWidth div 2, set once before loading (wide terminals fit)
