// The lit surface with the sun and ambient light only, for draws no lamp reaches.
#define SURFACE_WITHOUT_LAMPS
#include "lit.frag"
