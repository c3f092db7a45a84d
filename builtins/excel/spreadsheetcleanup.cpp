#include "spreadsheetcleanup.h"

// No spreadsheet application is driven yet, so there is nothing to close.
void CloseSpreadsheetObjects(RunContext&) {}
