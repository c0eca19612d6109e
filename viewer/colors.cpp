/*
 * Defines the table of text attributes that the colour roles index.
 */
#include "viewer/colors.h"

std::array<uint8_t, kColorRoles> ColorTable = kDefaultColors;
