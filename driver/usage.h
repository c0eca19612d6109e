// The usage screen: the banner and two pages of fixed text.
#pragma once

// Writes the two pages of the usage screen, waiting for a key between them
// where the prompt can be seen and answered.
void ShowUsage();
