#include "sort/Sorter.h"
