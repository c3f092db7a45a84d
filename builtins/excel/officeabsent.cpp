// The spreadsheet server of a program built without LibreOffice's SDK: there is none, and the forms say so.
#include "builtins/excel/automationobject.h"

std::shared_ptr<AutomationServer> CreateAutomationServer(bool) {
    return nullptr;
}

bool AutomationServerBuilt() {
    return false;
}
