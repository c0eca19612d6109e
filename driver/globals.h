// What a run works on: the two names from the command line and the two line
// lists, kept by the driver and handed to the layers below.
#pragma once

#include <string>

#include "linestore/records.h"

extern std::string File1Name;
extern std::string File2Name;
extern TRecordList File1Lines;
extern TRecordList File2Lines;
