#include "ui/program.h"

namespace ml {

void Forms::CollectGarbage() { graveyard_.clear(); }

} // namespace ml
