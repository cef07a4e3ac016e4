#include "ui/WBTimeControl.h"
