#include "common/ports.h"

// The ports are interfaces only; this unit gives the library a home for their out-of-line parts.
