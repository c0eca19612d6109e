/*
 * Gives the shared names and line lists their one definition.
 */
#include "driver/globals.h"

std::string File1Name;
std::string File2Name;
TRecordList File1Lines;
TRecordList File2Lines;
