#include "viewer/viewer.h"

// Stand-in until the viewer lands: behaves as ESC.
uint8_t ViewFiles() { return 1; }
