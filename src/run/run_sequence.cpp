#include "run/run_sequence.h"
