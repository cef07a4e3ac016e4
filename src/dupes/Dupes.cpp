#include "dupes/Dupes.h"
