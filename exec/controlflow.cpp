#include "controlflow.h"

void HandleBlockStart(RunContext&, const StatementMatch&) {}
