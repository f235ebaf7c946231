// Delimited fields, search, replace, substrings and trimming.
#include "toolkit/fields.h"
