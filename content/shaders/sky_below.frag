// The part of the sky dome below the ring under the horizon: no clouds there, and no sun.
#define SKY_BELOW_HORIZON
#include "sky.frag"
