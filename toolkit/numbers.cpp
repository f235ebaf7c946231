// Numbers read from and written as text.
#include "toolkit/numbers.h"
