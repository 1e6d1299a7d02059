// The sky with its stars and falling snow, for the looks that have them.
#define SKY_STARS_AND_SNOW
#include "sky.frag"
